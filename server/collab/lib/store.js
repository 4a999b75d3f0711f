// Where the rooms' state lives: in this process (optionally kept in a file, so a restarted
// server carries on), or in Redis, shared by every process of the server. `update` runs a pure
// function of the state and commits its result as one step: within a process in the order the
// steps came, across processes by compare-and-set (a step that lost the race runs again).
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
    this.rooms = new Map(); // key -> what this process knows of that room's text and its writes under way
    this.order = 0;
  }
  room(key) {
    if (!this.rooms.has(key)) this.rooms.set(key, { guess: null, inFlight: 0, lastSeen: null, retry: [], recovering: false, reading: false });
    return this.rooms.get(key);
  }
  async get(key) {
    const text = await this.client.get(this.prefix + key);
    const room = this.room(key);
    if (room.inFlight === 0 && !room.recovering) room.guess = text;
    return text === null ? null : JSON.parse(text);
  }
  // Each step runs at once on what this process expects the room to hold after its own writes
  // under way, and its compare-and-set is sent without waiting for theirs: Redis answers one
  // connection's commands in order, so a room's programs arriving together cost one round trip
  // each, side by side. A step whose base turned out wrong (another process changed the room)
  // runs again, in order with the others that failed, on what Redis answered.
  update(key, fn) {
    return new Promise((resolve, reject) => {
      const step = { fn, resolve, reject, attempts: 0, order: this.order++ };
      const room = this.room(key);
      if (room.recovering) room.retry.push(step);
      else this.send(key, room, step);
    });
  }
  send(key, room, step) {
    if (++step.attempts > 100) return step.reject(new Error("room " + key + " is changed too often to update"));
    const before = room.guess;
    let out;
    try {
      out = step.fn(before === null ? null : JSON.parse(before));
    } catch (e) {
      return step.reject(e);
    }
    const text = out.state ? JSON.stringify(out.state) : before;
    room.guess = text;
    room.inFlight += 1;
    // Nothing to write is still checked: it was decided on what this process expected.
    this.client
      .eval(kCompareAndSet, { keys: [this.prefix + key], arguments: [sha1(before), text === before ? "" : text] })
      .then(
        ([done, current]) => {
          room.inFlight -= 1;
          if (done === 1) {
            room.lastSeen = { text };
            step.resolve(out);
          } else {
            room.lastSeen = { text: current === undefined ? null : current };
            room.recovering = true;
            room.retry.push(step);
          }
          this.recover(key, room);
        },
        (e) => {
          room.inFlight -= 1;
          room.lastSeen = null; // unknown: the next step reads again
          room.recovering = true;
          step.reject(e);
          this.recover(key, room);
        }
      );
  }
  // Once the writes under way are answered, the failed steps and those that came meanwhile run
  // again in their order, on the room as Redis last answered it.
  async recover(key, room) {
    if (!room.recovering || room.inFlight > 0 || room.reading) return;
    if (!room.lastSeen) {
      room.reading = true;
      try {
        room.lastSeen = { text: await this.client.get(this.prefix + key) };
      } catch (e) {
        room.lastSeen = null;
      }
      room.reading = false;
      if (!room.lastSeen) {
        for (const step of room.retry.splice(0)) step.reject(new Error("room " + key + " cannot be read"));
        room.recovering = false;
        return;
      }
    }
    room.guess = room.lastSeen.text;
    room.recovering = false;
    for (const step of room.retry.splice(0).sort((a, b) => a.order - b.order)) this.send(key, room, step);
  }
  async close() {}
}

module.exports = { MemoryStore, RedisStore };
