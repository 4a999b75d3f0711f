// The reference API server (velmora-server) as the collaboration server reaches it: its
// internal endpoints behind the shared secret, and the teachers' login.
"use strict";

class ApiError extends Error {
  constructor(code, message) {
    super(message);
    this.code = code;
  }
}

class Api {
  // base: "http://127.0.0.1:8765/"; secret: the text of the shared secret file.
  constructor(base, secret) {
    this.base = base.endsWith("/") ? base : base + "/";
    this.secret = secret;
  }

  async internal(name, body) {
    let res;
    try {
      res = await fetch(this.base + "internal/collab/" + name, {
        method: "POST",
        headers: { "Content-Type": "application/json", "X-Collab-Secret": this.secret },
        body: JSON.stringify(body),
        signal: AbortSignal.timeout(10000),
      });
    } catch (e) {
      throw new ApiError(0, "the API server does not answer");
    }
    return Api.read(res);
  }

  static async read(res) {
    let envelope = null;
    try {
      envelope = await res.json();
    } catch (e) {
      throw new ApiError(res.status, "the API server's answer is not JSON");
    }
    if (envelope && envelope.success === true) return envelope.result;
    const errors = (envelope && envelope.errors) || {};
    throw new ApiError(errors.code || res.status, errors.message || "refused");
  }

  session(token) { return this.internal("session", { token }); }
  group(groupId) { return this.internal("group", { groupId }); }
  groupOfQuestion(uniqueId) { return this.internal("group", { uniqueId }); }
  groups(token) { return this.internal("groups", { token }); }
  questions(token) { return this.internal("questions", { token }); }
  createGroup(token, spec) {
    return this.internal("createGroup", {
      token,
      name: spec.name,
      questionIds: spec.questionIds,
      students: spec.students,
      autoStart: spec.autoStart === true,
    });
  }
  questionOver(groupId, uniqueId) { return this.internal("questionOver", { groupId, uniqueId }); }

  // A teacher's login through the game's own login endpoint; the caller checks the role.
  async login(username, password) {
    const form = new URLSearchParams({ username, password, loginType: "1", userType: "teacher", guestToken: "" });
    let res;
    try {
      res = await fetch(this.base + "api/user/login", { method: "POST", body: form, signal: AbortSignal.timeout(10000) });
    } catch (e) {
      throw new ApiError(0, "the API server does not answer");
    }
    const user = await Api.read(res);
    return user.userToken;
  }
}

module.exports = { Api, ApiError };
