// The reference API server (velmora-server) as the collaboration server reaches it: its
// internal endpoints behind the shared secret, and the teachers' login.
"use strict";
const http = require("http");

// A few connections at a time, each closed after its answer: the API server serves a kept
// connection with one of its workers for as long as it stays open.
const agent = new http.Agent({ keepAlive: false, maxSockets: 16 });

// POSTs a body; resolves with { status, text }, rejects when no answer came.
function post(url, headers, body) {
  return new Promise((resolve, reject) => {
    const req = http.request(url, { method: "POST", headers: { ...headers, "Content-Length": Buffer.byteLength(body) }, agent, timeout: 10000 }, (res) => {
      let text = "";
      res.setEncoding("utf8");
      res.on("data", (chunk) => (text += chunk));
      res.on("end", () => resolve({ status: res.statusCode, text }));
      res.on("error", reject);
    });
    req.on("timeout", () => req.destroy(new Error("timeout")));
    req.on("error", reject);
    req.end(body);
  });
}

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
      res = await post(this.base + "internal/collab/" + name, { "Content-Type": "application/json", "X-Collab-Secret": this.secret },
        JSON.stringify(body));
    } catch (e) {
      throw new ApiError(0, "the API server does not answer");
    }
    return Api.read(res);
  }

  static read(res) {
    let envelope = null;
    try {
      envelope = JSON.parse(res.text);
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
  createGroup(token, newGroup) {
    return this.internal("createGroup", {
      token,
      name: newGroup.name,
      questionIds: newGroup.questionIds,
      students: newGroup.students,
      autoStart: newGroup.autoStart === true,
    });
  }
  questionOver(groupId, uniqueId) { return this.internal("questionOver", { groupId, uniqueId }); }

  // A teacher's login through the game's own login endpoint; the caller checks the role.
  async login(username, password) {
    const form = new URLSearchParams({ username, password, loginType: "1", userType: "teacher", guestToken: "" }).toString();
    let res;
    try {
      res = await post(this.base + "api/user/login", { "Content-Type": "application/x-www-form-urlencoded" }, form);
    } catch (e) {
      throw new ApiError(0, "the API server does not answer");
    }
    const user = Api.read(res);
    return user.userToken;
  }
}

module.exports = { Api, ApiError };
