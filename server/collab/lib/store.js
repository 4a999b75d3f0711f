// Where the rooms' state lives: in this process (optionally kept in a file, so a restarted
// server carries on), or in Redis, shared by every process of the server. `update` runs a pure
// function of the state and commits its result as one step: within a process one after the
// other, across processes by compare-and-set (a step that lost the race runs again).
"use strict";
const crypto = require("crypto");
const fs = require("fs");

class MemoryStore {
  constructor(stateFile) {
    this.stateFile = stateFile || "";
    this.rooms = new Map();
    this.chains = new Map();
    if (this.stateFile && fs.existsSync(this.stateFile)) {
      try {
        const saved = JSON.parse(fs.readFileSync(this.stateFile, "utf8"));
        for (const [key, value] of Object.entries(saved)) this.rooms.set(key, value);
      } catch (e) {
        console.error("velmora-collab: the state file is not readable; starting without rooms");
      }
    }
  }
  async get(key) {
    const text = this.rooms.get(key);
    return text === undefined ? null : JSON.parse(text);
  }
  // fn(state or null) -> { state, result } ; state null: nothing changes.
  update(key, fn) {
    const previous = this.chains.get(key) || Promise.resolve();
    const run = previous.then(() => {
      const current = this.rooms.get(key);
      const out = fn(current === undefined ? null : JSON.parse(current));
      if (out.state) {
        this.rooms.set(key, JSON.stringify(out.state));
        this.save();
      }
      return out;
    });
    this.chains.set(key, run.catch(() => {}));
    return run;
  }
  save() {
    if (!this.stateFile) return;
    const temp = this.stateFile + ".tmp";
    fs.writeFileSync(temp, JSON.stringify(Object.fromEntries(this.rooms)));
    fs.renameSync(temp, this.stateFile);
  }
  async close() {}
}


// Sets KEYS[1] to ARGV[2] (only checks, when ARGV[2] is "") while the SHA-1 of what it holds is
// still ARGV[1] ("" for absent): {1} when it holds that; otherwise {0, what it holds} ({0} when
// absent), so the step that lost the race runs again on that without another read.
const kCompareAndSet = `
local current = redis.call('GET', KEYS[1])
local sum = current and redis.sha1hex(current) or ''
if sum == ARGV[1] then
  if ARGV[2] ~= '' then redis.call('SET', KEYS[1], ARGV[2]) end
  return {1}
end
if current then return {0, current} end
return {0}`;

const sha1 = (text) => (text === null ? "" : crypto.createHash("sha1").update(text).digest("hex"));

class RedisStore {
  constructor(client, prefix) {
    this.client = client;
    this.prefix = prefix || "velmora:room:";
    this.known = new Map(); // key -> the text this process last read or wrote: a guess, checked by the compare-and-set
    this.pending = new Map(); // key -> steps waiting for the commit under way
    this.committing = new Set();
  }
  async get(key) {
    const text = await this.client.get(this.prefix + key);
    this.known.set(key, text);
    return text === null ? null : JSON.parse(text);
  }
  // The steps that come while a room's commit is under way are committed together after it,
  // each on the state the one before it left, as if one after the other: one round trip for a
  // burst (a room's programs arriving together), and another only when a second process changed
  // the room in between.
  update(key, fn) {
    return new Promise((resolve, reject) => {
      if (!this.pending.has(key)) this.pending.set(key, []);
      this.pending.get(key).push({ fn, resolve, reject });
      if (!this.committing.has(key)) this.commit(key);
    });
  }
  async commit(key) {
    this.committing.add(key);
    while (this.pending.has(key)) {
      const steps = this.pending.get(key);
      this.pending.delete(key);
      try {
        const outs = await this.commitSteps(key, steps);
        steps.forEach((step, i) => (outs[i].error ? step.reject(outs[i].error) : step.resolve(outs[i].out)));
      } catch (e) {
        for (const step of steps) step.reject(e);
      }
    }
    this.committing.delete(key);
  }
  async commitSteps(key, steps) {
    // What this process saw last is tried first; a fresh read is needed only the first time.
    let fresh = !this.known.has(key);
    let before = fresh ? await this.client.get(this.prefix + key) : this.known.get(key);
    for (let attempt = 0; attempt < 100; ++attempt) {
      let text = before;
      const outs = steps.map((step) => {
        try {
          const out = step.fn(text === null ? null : JSON.parse(text));
          if (out.state) text = JSON.stringify(out.state);
          return { out };
        } catch (error) {
          return { error }; // that step fails alone; the others go on
        }
      });
      if (text === before && fresh) return outs;
      // Nothing to write is still checked against Redis when it was decided on a guess.
      const [done, current] = await this.client.eval(kCompareAndSet, {
        keys: [this.prefix + key],
        arguments: [sha1(before), text === before ? "" : text],
      });
      if (done === 1) {
        this.known.set(key, text);
        return outs;
      }
      before = current === undefined ? null : current;
      this.known.set(key, before);
      fresh = true;
    }
    this.known.delete(key);
    throw new Error("room " + key + " is changed too often to update");
  }
  async close() {}
}

module.exports = { MemoryStore, RedisStore };
