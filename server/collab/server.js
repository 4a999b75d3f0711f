// The collaboration server: rooms of teachers' groups over npm socket.io, checked against the
// reference API server (velmora-server), and the teacher's page. Prints "PORT <n>" once it listens.
//   node server.js --api http://127.0.0.1:8765/ --secret-file FILE [--port N] [--host ADDRESS]
//                  [--state-file FILE] [--redis redis://127.0.0.1:6379] [--ping-interval ms] [--ping-timeout ms]
//                  [--exit-with-parent]
"use strict";
const fs = require("fs");
const http = require("http");
const path = require("path");
const { Server } = require("socket.io");
const { Api } = require("./lib/api");
const { MemoryStore, RedisStore } = require("./lib/store");
const R = require("./lib/rooms");

function option(name, fallback) {
  const i = process.argv.indexOf(name);
  return i >= 0 && i + 1 < process.argv.length ? process.argv[i + 1] : fallback;
}
function log(line) {
  process.stderr.write("velmora-collab: " + line + "\n");
}

const kMaxAnswerBytes = 64 * 1024;
const kMaxHeldEvents = 50;
const secretFile = option("--secret-file", "");
const apiBase = option("--api", "");
if (!secretFile || !apiBase) {
  log("--api and --secret-file are needed");
  process.exit(2);
}
let secret = "";
try {
  secret = fs.readFileSync(secretFile, "utf8").split(/\r?\n/)[0];
} catch (e) {}
if (!secret) {
  log("no secret in the secret file");
  process.exit(2);
}
const api = new Api(apiBase, secret);

// The teacher's page: a few static files, and the teacher's login.
const publicDir = path.join(__dirname, "public");
const pages = { "/": ["index.html", "text/html"], "/teacher.js": ["teacher.js", "text/javascript"], "/teacher.css": ["teacher.css", "text/css"] };
function serveHttp(req, res) {
  const url = new URL(req.url, "http://localhost");
  if (req.method === "GET" && pages[url.pathname]) {
    const [file, type] = pages[url.pathname];
    res.writeHead(200, { "Content-Type": type + "; charset=utf-8", "Cache-Control": "no-store" });
    res.end(fs.readFileSync(path.join(publicDir, file)));
    return;
  }
  if (req.method === "POST" && url.pathname === "/teacher/login") {
    let body = "";
    req.on("data", (chunk) => {
      body += chunk;
      if (body.length > 4096) req.destroy();
    });
    req.on("end", async () => {
      const answer = (status, value) => {
        res.writeHead(status, { "Content-Type": "application/json" });
        res.end(JSON.stringify(value));
      };
      try {
        const { username, password } = JSON.parse(body);
        if (typeof username !== "string" || typeof password !== "string") return answer(400, { error: "a name and a password" });
        const token = await api.login(username, password);
        const session = await api.session(token);
        if (session.role !== "teacher") return answer(403, { error: "this account is not a teacher's" });
        log("teacher " + session.accountId + " logged in to the page");
        answer(200, { token, name: session.displayName });
      } catch (e) {
        answer(403, { error: "the login was refused" });
      }
    });
    return;
  }
  res.writeHead(404);
  res.end();
}

const httpServer = http.createServer(serveHttp);
const io = new Server(httpServer, {
  path: "/socket.io/",
  pingInterval: Number(option("--ping-interval", 25000)),
  pingTimeout: Number(option("--ping-timeout", 20000)),
  maxHttpBufferSize: 1e6,
});
const players = io.of("/");
const teachers = io.of("/teacher");
let store = null;

// Groups as the API server describes them, by id and by the room id of each of their questions.
const groupCache = new Map();
const groupOfQuestion = new Map();
function remember(group) {
  groupCache.set(group.id, group);
  for (const q of group.questions) groupOfQuestion.set(q.uniqueId, group.id);
  return group;
}
async function groupRecord(id, fresh) {
  if (!fresh && groupCache.has(id)) return groupCache.get(id);
  return remember(await api.group(id));
}
async function groupOfRoomId(roomId) {
  if (typeof roomId !== "string" || !roomId || roomId === "null") return null;
  if (groupOfQuestion.has(roomId)) return groupRecord(groupOfQuestion.get(roomId), false);
  try {
    return remember(await api.groupOfQuestion(roomId));
  } catch (e) {
    return null;
  }
}
const roomKey = (groupId) => "group:" + groupId;
const roomOf = (groupId) => players.to("group:" + groupId);
const userRoom = (id) => "user:" + id;

// Members online: every socket logged in as a member of the group, on any process.
async function onlineIds(groupId) {
  const sockets = await players.in("members:" + groupId).fetchSockets();
  return new Set(sockets.map((s) => s.data.user && s.data.user.id).filter((id) => id));
}
async function sendOnline(group) {
  const online = await onlineIds(group.id);
  roomOf(group.id).emit("list_online_players", { playerList: group.members.map((m) => m.id).filter((id) => online.has(id)) });
  return online;
}
// The teacher's view of a room, at most every 100 ms per room and process: a burst of changes
// (a room's programs arriving together) makes one update with the last state.
const teacherUpdates = new Map();
async function tellTeacher(group) {
  if (teacherUpdates.has(group.id)) return;
  teacherUpdates.set(group.id, setTimeout(async () => {
    try {
      const state = await roomState(group.id);
      teacherUpdates.delete(group.id);
      const online = await onlineIds(group.id);
      teachers.to("teacher:" + group.teacher.id).emit("room_update", R.teacherView(group, state, online));
    } catch (e) {
      teacherUpdates.delete(group.id);
      log("the teacher's view of group " + group.id + ": " + e.message);
    }
  }, 100));
}
async function roomState(groupId) {
  return (await store.get(roomKey(groupId))) || R.newRoom(groupId);
}
// Runs change(state) -> result (it may change the state it is given; returning false keeps it).
async function change(groupId, fn) {
  const out = await store.update(roomKey(groupId), (saved) => {
    const state = saved || R.newRoom(groupId);
    const result = fn(state);
    return { state: result === false ? null : state, result: { state, changed: result !== false, value: result } };
  });
  return out.result;
}

// ---- the game's sockets ----
players.on("connection", (socket) => {
  socket.data.user = null;
  let chain = Promise.resolve();
  let held = [];
  const user = () => socket.data.user;
  // The groups the player belongs to: those of its login, and those whose invitation came later.
  const memberGroups = () => [...socket.rooms].filter((r) => r.startsWith("members:")).map((r) => Number(r.slice(8)));

  // Each socket's events are handled one after the other; until its login is through, they are
  // held (a client flushes what it buffered while the server was away before it logs in again).
  function on(name, handler) {
    socket.on(name, (...args) => {
      if (args.length && typeof args[args.length - 1] === "function") args.pop();
      chain = chain
        .then(async () => {
          if (name !== "login" && !user()) {
            if (held.length < kMaxHeldEvents) held.push([name, handler, args]);
            return;
          }
          await handler(...args);
          if (name === "login" && user()) {
            const replay = held;
            held = [];
            for (const [, h, a] of replay) await h(...a);
          }
        })
        .catch((e) => log(name + " failed: " + e.message));
    });
  }
  // Runs change(state) on the room of the started game the player is in, checking that inside
  // the same step (no read before it): { group, state, changed, value }, or null outside a game.
  async function changeGame(fn) {
    const id = user().id;
    for (const gid of memberGroups()) {
      const group = await groupRecord(gid, false);
      let here = false;
      const out = await change(gid, (s) => {
        here = s.status === R.Status.InGame && R.inGame(s, id);
        return here ? fn(s, group) : false;
      });
      if (here) return { group, ...out };
    }
    return null;
  }
  // The group whose started game the player is in.
  async function gameOfUser() {
    for (const gid of memberGroups()) {
      const state = await store.get(roomKey(gid));
      if (state && state.status === R.Status.InGame && R.inGame(state, user().id)) return groupRecord(gid, false);
    }
    return null;
  }

  on("connection", () => {});
  on("login", async (token) => {
    if (typeof token !== "string" || !token) return;
    let session;
    try {
      session = await api.session(token);
    } catch (e) {
      log("a login was refused (" + e.code + ")");
      return;
    }
    if (session.role !== "student") {
      log("account " + session.accountId + " is a teacher's: it leads rooms from the teacher's page, not from the game");
      return;
    }
    const id = session.accountId;
    socket.data.user = { id, name: session.displayName, gender: session.gender };
    socket.join(userRoom(id));
    for (const gid of session.groups) socket.join("members:" + gid);
    socket.emit("login_callback", String(id));
    for (const gid of session.groups) {
      const group = await groupRecord(gid, false);
      const state = await roomState(gid);
      const status = state.kicked.includes(id) ? "" : R.reconnectStatus(state);
      if (status) socket.emit("check_reconnect_status", R.askToJoinRoom(group, state, status));
      await sendOnline(group);
      tellTeacher(group);
    }
  });
  on("logout", async () => {
    const id = user().id;
    const groups = memberGroups();
    socket.data.user = null;
    socket.leave(userRoom(id));
    for (const gid of groups) {
      socket.leave("members:" + gid);
      socket.leave("group:" + gid);
      const group = await groupRecord(gid, false);
      await sendOnline(group);
      tellTeacher(group);
    }
  });
  on("join_room", async (roomId) => {
    const group = await groupOfRoomId(roomId);
    const id = user().id;
    if (!group || !R.member(group, id)) return log("account " + id + " asked to join a room it is not invited to");
    const { state, value } = await change(group.id, (s) => {
      if (s.kicked.includes(id)) return { kicked: true };
      if (s.status === R.Status.Waiting && !s.joined.includes(id)) {
        s.joined.push(id);
        return { arrived: true };
      }
      if (s.status === R.Status.InGame && !R.inGame(s, id)) {
        s.observers.push(id);
        if (!s.joined.includes(id)) s.joined.push(id);
        return { arrived: true, observer: true };
      }
      return false;
    });
    if (value && value.kicked) return socket.emit("kick_out");
    if (state.status !== R.Status.Waiting && state.status !== R.Status.InGame) return;
    socket.join("group:" + group.id);
    socket.emit("users_in_room", R.joinRoomJson(group, state));
    if (value && value.arrived) socket.to("group:" + group.id).emit("new_user_arrived", R.userJson(group, state, id));
    const online = await sendOnline(group);
    // A late joiner watches the game that is going on.
    if (value && value.observer) {
      socket.emit("start_game", R.roomDetails(group, state, online));
      if (state.paused) socket.emit("pause_room");
    }
    tellTeacher(group);
  });
  on("leave_room", async (roomId) => {
    const group = await groupOfRoomId(roomId);
    const id = user().id;
    if (!group) return;
    let host = null;
    const { state } = await change(group.id, (s) => {
      host = null;
      if (s.status !== R.Status.Waiting || !s.joined.includes(id)) return false;
      const wasHost = s.joined[0] === id;
      s.joined = s.joined.filter((j) => j !== id);
      if (wasHost && s.joined.length) host = s.joined[0];
      return true;
    });
    socket.leave("group:" + group.id);
    roomOf(group.id).emit("user_left_room", JSON.stringify({ id, name: user().name }));
    if (host !== null) roomOf(group.id).emit("update_host", R.userJson(group, state, host));
    await sendOnline(group);
    tellTeacher(group);
  });
  on("user_reconnect_to_game", async (roomId) => {
    const group = await groupOfRoomId(roomId);
    const id = user().id;
    if (!group) return socket.emit("in_game_status", false);
    const state = await roomState(group.id);
    if (state.status !== R.Status.InGame || !R.inGame(state, id)) return socket.emit("in_game_status", false);
    socket.join("group:" + group.id);
    const online = await onlineIds(group.id);
    socket.emit("start_game", R.roomDetails(group, state, online));
    if (state.paused) socket.emit("pause_room");
    // The round's run may have started while this player was away: it is sent again, marked
    // with its round, so a game that played it already leaves it.
    if (state.simulation && (state.phase === R.Phase.Running || state.phase === R.Phase.Won)) socket.emit("simulation_start", state.simulation);
    socket.to("group:" + group.id).emit("user_reconnect_to_game", JSON.stringify({ id, name: user().name }));
    await sendOnline(group);
    tellTeacher(group);
  });
  on("submit_cmd", async (...args) => {
    // The short form (question, time, answer) or the long one (token, question, stars,
    // collectables, time, answer, room).
    const long = args.length >= 7 && typeof args[0] === "string";
    const questionId = Number(long ? args[1] : args[0]);
    const answers = R.readAnswer(long ? args[5] : args[2], kMaxAnswerBytes);
    const id = user().id;
    if (!answers) return log("a program of account " + id + " is not readable; dropped");
    const game = await changeGame((s, group) => {
      if (s.phase !== R.Phase.Editing || !s.players.includes(id)) return false;
      if (R.question(group, s).questionId !== questionId) return false;
      s.submissions[id] = answers;
      if (!R.allSubmitted(s)) return { started: false };
      s.phase = R.Phase.Running;
      s.round += 1;
      s.simulation = R.simulation(s);
      return { started: true };
    });
    if (!game) return log("account " + id + " sent a program outside a game");
    const { group, state, changed, value } = game;
    if (!changed) return log("a program of account " + id + " came while no round gathers them; dropped");
    roomOf(group.id).emit("user_ready", { playerList: R.submittedIds(state) });
    if (value.started) roomOf(group.id).emit("simulation_start", state.simulation);
    tellTeacher(group);
  });
  on("cancel_cmd", async () => {
    const id = user().id;
    const game = await changeGame((s) => {
      if (s.phase !== R.Phase.Editing || !Object.prototype.hasOwnProperty.call(s.submissions, id)) return false;
      delete s.submissions[id];
    });
    if (!game || !game.changed) return;
    const { group, state } = game;
    roomOf(group.id).emit("user_ready", { playerList: R.submittedIds(state) });
    tellTeacher(group);
  });
  // The end of a shared run, as every client of the room reports it: the first report counts.
  on("mission_complete", async () => {
    const id = user().id;
    const game = await changeGame((s) => {
      if (s.phase !== R.Phase.Running || !s.players.includes(id)) return false;
      s.phase = R.Phase.Won;
    });
    if (!game || !game.changed) return;
    const { group, state } = game;
    log("group " + group.id + " won round " + state.round);
    try {
      remember(await api.questionOver(group.id, R.question(group, state).uniqueId));
    } catch (e) {
      log("the API server did not take the end of group " + group.id + "'s question");
    }
    tellTeacher(group);
  });
  on("mission_fail", async () => {
    const id = user().id;
    const game = await changeGame((s) => {
      if (s.phase !== R.Phase.Running || !s.players.includes(id)) return false;
      s.phase = R.Phase.Editing;
      s.submissions = {};
    });
    if (!game || !game.changed) return;
    const { group } = game;
    roomOf(group.id).emit("user_ready", { playerList: [] });
    tellTeacher(group);
  });
  on("get_group_status", async () => {
    for (const gid of memberGroups()) {
      const state = await roomState(gid);
      const status = state.kicked.includes(user().id) ? "" : R.reconnectStatus(state);
      if (status) socket.emit("check_reconnect_status", R.askToJoinRoom(await groupRecord(gid, false), state, status));
    }
  });
  // The answer to "game_status": the player's current program, for the teacher to see.
  on("init_webgl", async (questionId, answer) => {
    const group = await gameOfUser();
    if (!group || typeof answer !== "string" || answer.length > kMaxAnswerBytes) return;
    teachers.to("teacher:" + group.teacher.id).emit("student_program", { groupId: group.id, userId: user().id, questionId, answer });
  });
  on("web_portal_update_question", async (token, uniqueId) => {
    const group = await groupOfRoomId(uniqueId);
    if (group && R.member(group, user().id))
      teachers.to("teacher:" + group.teacher.id).emit("portal_question", { groupId: group.id, userId: user().id, uniqueId });
  });
  on("user_reconnect_to_socket", async () => log("user_reconnect_to_socket is not used; the client logs in and joins again"));
  // What only a teacher does is refused on the game's socket, whoever sends it.
  for (const name of ["start_game", "pause_room", "unpause_room", "kick_out", "end_game", "next_question", "ask_for_join_room"]) {
    on(name, async () => {
      log("account " + user().id + " is a student: " + name + " refused");
      socket.emit("action_refused", name);
    });
  }
  socket.on("disconnecting", () => {
    const groups = memberGroups();
    chain = chain
      .then(async () => {
        for (const gid of groups) {
          const group = await groupRecord(gid, false);
          await sendOnline(group);
          tellTeacher(group);
        }
      })
      .catch((e) => log("disconnect: " + e.message));
  });
});

// ---- the teacher's page ----
teachers.use(async (socket, next) => {
  const token = socket.handshake.auth && socket.handshake.auth.token;
  try {
    const session = await api.session(String(token || ""));
    if (session.role !== "teacher") return next(new Error("only a teacher's token opens the teacher's page"));
    socket.data.teacher = { id: session.accountId, name: session.displayName, token };
    next();
  } catch (e) {
    next(new Error("the token is not accepted"));
  }
});

teachers.on("connection", (socket) => {
  const teacher = socket.data.teacher;
  socket.join("teacher:" + teacher.id);
  // Each action is checked again: a token replaced by a later login stops working at once.
  async function ownGroup(groupId) {
    const session = await api.session(teacher.token);
    if (session.role !== "teacher") throw new Error("not a teacher");
    const group = await groupRecord(Number(groupId), true);
    if (group.teacher.id !== teacher.id) throw new Error("this group is another teacher's");
    return group;
  }
  function act(name, handler) {
    socket.on(name, async (...args) => {
      const ack = args.length && typeof args[args.length - 1] === "function" ? args.pop() : () => {};
      try {
        ack({ ok: true, result: await handler(...args) });
      } catch (e) {
        log("teacher " + teacher.id + ": " + name + " refused: " + e.message);
        ack({ ok: false, error: e.message });
      }
    });
  }
  async function view(group) {
    return R.teacherView(group, await roomState(group.id), await onlineIds(group.id));
  }

  act("groups", async () => {
    const list = await api.groups(teacher.token);
    return Promise.all(list.map(async (g) => ({ group: remember(g), room: await view(g) })));
  });
  act("questions", () => api.questions(teacher.token));
  act("create_group", async (newGroup) => {
    const group = remember(await api.createGroup(teacher.token, newGroup || {}));
    return { group, room: await view(group) };
  });
  act("invite", async (groupId) => {
    const group = await ownGroup(groupId);
    const open = group.questions.findIndex((q) => !q.over);
    if (open < 0) throw new Error("every question of the group is played");
    const { state, changed } = await change(group.id, (s) => {
      if (s.status === R.Status.InGame) return false;
      Object.assign(s, R.newRoom(group.id), { status: R.Status.Waiting, questionIndex: open });
    });
    if (!changed) throw new Error("the group is in a game; end it first");
    for (const m of group.members) players.in(userRoom(m.id)).socketsJoin("members:" + group.id);
    for (const m of group.members) players.to(userRoom(m.id)).emit("ask_for_join_room", R.askToJoinRoom(group, state, "WAITING"));
    tellTeacher(group);
    return view(group);
  });
  act("start", async (groupId) => {
    const group = await ownGroup(groupId);
    const { state, changed } = await change(group.id, (s) => {
      if (s.status !== R.Status.Waiting || s.joined.length === 0) return false;
      Object.assign(s, { status: R.Status.InGame, players: s.joined.slice(), observers: [], phase: R.Phase.Editing, submissions: {}, paused: false });
    });
    if (!changed) throw new Error("nobody has joined the invitation yet");
    const online = await onlineIds(group.id);
    roomOf(group.id).emit("start_game", R.roomDetails(group, state, online));
    tellTeacher(group);
    return view(group);
  });
  for (const [name, paused] of [["pause", true], ["unpause", false]]) {
    act(name, async (groupId) => {
      const group = await ownGroup(groupId);
      const { state, changed } = await change(group.id, (s) => {
        if (s.status !== R.Status.InGame || s.paused === paused) return false;
        s.paused = paused;
      });
      if (changed) roomOf(group.id).emit(paused ? "pause_room" : "unpause_room");
      tellTeacher(group);
      return view(group);
    });
  }
  act("next_question", async (groupId) => {
    const group = await ownGroup(groupId);
    const current = await roomState(group.id);
    if (current.status !== R.Status.InGame) throw new Error("the group is not in a game");
    try {
      remember(await api.questionOver(group.id, R.question(group, current).uniqueId));
    } catch (e) {
      log("the API server did not take the end of group " + group.id + "'s question");
    }
    const { state, value } = await change(group.id, (s) => {
      if (s.status !== R.Status.InGame) return false;
      if (s.questionIndex + 1 >= group.questions.length) {
        s.status = R.Status.Ended;
        return { ended: true };
      }
      Object.assign(s, {
        questionIndex: s.questionIndex + 1, players: s.players.concat(s.observers), observers: [],
        phase: R.Phase.Editing, submissions: {}, simulation: null, paused: false,
      });
      return { ended: false };
    });
    if (value && value.ended) {
      roomOf(group.id).emit("end_game");
      players.in("group:" + group.id).socketsLeave("group:" + group.id);
    } else if (value) {
      roomOf(group.id).emit("start_game", R.roomDetails(group, state, await onlineIds(group.id)));
    }
    tellTeacher(group);
    return view(group);
  });
  act("end", async (groupId) => {
    const group = await ownGroup(groupId);
    const { state, changed } = await change(group.id, (s) => {
      if (s.status !== R.Status.InGame && s.status !== R.Status.Waiting) return false;
      s.status = R.Status.Ended;
    });
    if (changed) {
      roomOf(group.id).emit("end_game");
      players.in("group:" + group.id).socketsLeave("group:" + group.id);
    }
    tellTeacher(group);
    return view(group);
  });
  act("kick", async (groupId, userId) => {
    const group = await ownGroup(groupId);
    const id = Number(userId);
    const m = R.member(group, id);
    if (!m) throw new Error("no such student in the group");
    const { state, value } = await change(group.id, (s) => {
      if (!s.kicked.includes(id)) s.kicked.push(id);
      s.joined = s.joined.filter((j) => j !== id);
      s.players = s.players.filter((j) => j !== id);
      s.observers = s.observers.filter((j) => j !== id);
      delete s.submissions[id];
      // The others may all have sent already: their run starts now.
      if (s.status === R.Status.InGame && s.phase === R.Phase.Editing && R.allSubmitted(s)) {
        s.phase = R.Phase.Running;
        s.round += 1;
        s.simulation = R.simulation(s);
        return { started: true };
      }
      return { started: false };
    });
    players.to(userRoom(id)).emit("kick_out");
    players.in(userRoom(id)).socketsLeave("group:" + group.id);
    roomOf(group.id).emit("user_left_room", JSON.stringify({ id, name: m.name }));
    if (value.started) {
      roomOf(group.id).emit("user_ready", { playerList: R.submittedIds(state) });
      roomOf(group.id).emit("simulation_start", state.simulation);
    }
    await sendOnline(group);
    tellTeacher(group);
    return view(group);
  });
  act("peek", async (groupId) => {
    const group = await ownGroup(groupId);
    roomOf(group.id).emit("game_status");
    return true;
  });
});

async function main() {
  const redisUrl = option("--redis", "");
  if (redisUrl) {
    const { createClient } = require("redis");
    const { createAdapter } = require("@socket.io/redis-adapter");
    const pub = createClient({ url: redisUrl });
    const sub = pub.duplicate();
    const data = pub.duplicate();
    for (const c of [pub, sub, data]) c.on("error", (e) => log("redis: " + e.message));
    await Promise.all([pub.connect(), sub.connect(), data.connect()]);
    io.adapter(createAdapter(pub, sub));
    store = new RedisStore(data);
  } else {
    store = new MemoryStore(option("--state-file", ""));
  }
  httpServer.listen(Number(option("--port", 0)), option("--host", "127.0.0.1"), () => {
    const port = httpServer.address().port;
    process.stdout.write(`PORT ${port}\n`);
    log("listening on http://" + option("--host", "127.0.0.1") + ":" + port + "/ (rooms " + (redisUrl ? "in Redis" : "in this process") + ")");
  });
}

for (const signal of ["SIGINT", "SIGTERM"]) process.on(signal, () => process.exit(0));
// Started by a game or a test: it goes when they go, even when they could not stop it.
if (process.argv.includes("--exit-with-parent")) {
  const parent = process.ppid;
  setInterval(() => {
    if (process.ppid !== parent) process.exit(0);
  }, 500).unref();
}
main().catch((e) => {
  log("cannot start: " + e.message);
  process.exit(1);
});
