// Where the rooms' state lives: in this process (optionally kept in a file, so a restarted
// server carries on), or in Redis, shared by every process of the server. `update` runs a pure
// function of the state and commits its result as one step: within a process one after the
// other, across processes by compare-and-set (a step that lost the race runs again).
"use strict";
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

// Sets KEYS[1] to ARGV[2] only while it still holds ARGV[1] ("" for absent).
const kCompareAndSet = `
local current = redis.call('GET', KEYS[1])
if (current == false and ARGV[1] == '') or current == ARGV[1] then
  redis.call('SET', KEYS[1], ARGV[2])
  return 1
end
return 0`;

class RedisStore {
  constructor(client, prefix) {
    this.client = client;
    this.prefix = prefix || "velmora:room:";
    this.chains = new Map();
  }
  async get(key) {
    const text = await this.client.get(this.prefix + key);
    return text === null ? null : JSON.parse(text);
  }
  update(key, fn) {
    // One step at a time within the process (fewer lost races), compare-and-set across them.
    const previous = this.chains.get(key) || Promise.resolve();
    const run = previous.then(async () => {
      for (let attempt = 0; attempt < 100; ++attempt) {
        const before = await this.client.get(this.prefix + key);
        const out = fn(before === null ? null : JSON.parse(before));
        if (!out.state) return out;
        const done = await this.client.eval(kCompareAndSet, {
          keys: [this.prefix + key],
          arguments: [before === null ? "" : before, JSON.stringify(out.state)],
        });
        if (done === 1) return out;
      }
      throw new Error("room " + key + " is changed too often to update");
    });
    this.chains.set(key, run.catch(() => {}));
    return run;
  }
  async close() {}
}

module.exports = { MemoryStore, RedisStore };
