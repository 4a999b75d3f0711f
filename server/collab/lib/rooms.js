// A room is one teacher's group at play: who accepted the invitation, who plays and who
// watches, the question the group is on, the programs gathered for the next shared run.
// Everything here is a plain function of the room's state and the group's record (from the API
// server); the server commits the new state first and then tells the sockets.
"use strict";

const Status = { Idle: "IDLE", Waiting: "WAITING", InGame: "IN_GAME", Ended: "ENDED" };
const Phase = { Editing: "EDITING", Running: "RUNNING", Won: "WON" };

function newRoom(groupId) {
  return {
    groupId,
    status: Status.Idle,
    questionIndex: 0,
    joined: [], // accepted the invitation, in that order
    players: [], // at the start: everyone who had joined
    observers: [], // joined after the start
    kicked: [],
    paused: false,
    phase: Phase.Editing,
    round: 0,
    submissions: {}, // account id -> that player's moves (answer entries)
    simulation: null, // the last "simulation_start"
  };
}

function member(group, id) {
  return group.members.find((m) => m.id === id) || null;
}
function question(group, state) {
  return group.questions[Math.min(state.questionIndex, group.questions.length - 1)];
}
function submittedIds(state) {
  return state.players.filter((id) => Object.prototype.hasOwnProperty.call(state.submissions, id));
}
function allSubmitted(state) {
  return state.players.length > 0 && state.players.every((id) => Object.prototype.hasOwnProperty.call(state.submissions, id));
}
function inGame(state, id) {
  return state.players.includes(id) || state.observers.includes(id);
}

// What "check_reconnect_status" says of the room to one of its members.
function reconnectStatus(state) {
  if (state.status === Status.Waiting) return "WAITING_ROOM";
  if (state.status !== Status.InGame) return "";
  if (state.phase === Phase.Running) return "PLAYING_ANIMATION";
  if (state.phase === Phase.Won) return "ROUND_ENDED";
  return "IN_GAME";
}
// The started game's "roomStatus" for a member who comes back into it.
function gameStatus(state) {
  if (state.phase === Phase.Running) return "IN_GAME_RUNNING";
  if (state.phase === Phase.Won) return "IN_GAME_READY";
  return "IN_GAME";
}

function askToJoinRoom(group, state, status) {
  const q = question(group, state);
  const total = state.status === Status.InGame ? state.players.length : group.members.length;
  return {
    groupId: q.uniqueId,
    teacherDisplayName: group.teacher.name,
    questionDetails: { mapName: q.mapName, levelName: q.levelName, totalPlayer: String(total), thumbnail: "" },
    mission: group.questions.map((each) => each.mission || String(each.order)),
    status,
  };
}

function userJson(group, state, id) {
  const m = member(group, id);
  const index = state.joined.indexOf(id);
  return { id, name: m ? m.name : "", isHost: index === 0, playerNum: index + 1 };
}

function joinRoomJson(group, state) {
  const q = question(group, state);
  const total = state.status === Status.InGame ? state.players.length : group.members.length;
  return { total, question_id: q.questionId, userList: state.joined.map((id) => userJson(group, state, id)) };
}

function roomDetails(group, state, online) {
  const q = question(group, state);
  const entry = (id, role) => {
    const m = member(group, id) || { name: "", gender: "" };
    return { amsID: id, name: m.name, gender: m.gender === "female" ? "F" : "M", online: online.has(id) ? "true" : "false", role };
  };
  return {
    roomID: q.uniqueId,
    roomInfo: { map: q.mapName, level: q.levelName },
    roomStatus: gameStatus(state),
    roomNum: group.id,
    playerList: state.players.map((id) => entry(id, "player")).concat(state.observers.map((id) => entry(id, "observer"))),
    questionID: q.questionId,
    missionNum: q.order,
  };
}

function simulation(state) {
  return { round: state.round, playerCommands: state.players.map((id) => ({ amsID: id, answers: state.submissions[id] })) };
}

// The teacher's view of the room.
function teacherView(group, state, online) {
  const q = question(group, state);
  return {
    groupId: group.id,
    status: state.status,
    phase: state.phase,
    paused: state.paused,
    round: state.round,
    questionIndex: state.questionIndex,
    question: q,
    members: group.members.map((m) => ({
      id: m.id,
      name: m.name,
      online: online.has(m.id),
      joined: state.joined.includes(m.id),
      ready: Object.prototype.hasOwnProperty.call(state.submissions, m.id),
      role: state.players.includes(m.id) ? "player" : state.observers.includes(m.id) ? "observer" : "",
      kicked: state.kicked.includes(m.id),
    })),
  };
}

// Answer entries as the other clients read them: whole numbers and nested entries only, at
// most kMaxDepth deep and kMaxEntries in all; null when the text holds anything else.
const kMaxDepth = 8;
const kMaxEntries = 2000;
function cleanEntries(list, depth, budget) {
  if (!Array.isArray(list) || depth > kMaxDepth) return null;
  const out = [];
  for (const e of list) {
    if (--budget.left < 0 || !e || typeof e !== "object" || Array.isArray(e)) return null;
    const entry = {};
    for (const key of ["order", "actionId", "count", "condition"]) {
      const v = e[key] === undefined ? 0 : e[key];
      if (!Number.isInteger(v)) return null;
      entry[key] = v;
    }
    const child = cleanEntries(e.child === undefined ? [] : e.child, depth + 1, budget);
    if (!child) return null;
    entry.child = child;
    out.push(entry);
  }
  return out;
}

// The moves of a "submit_cmd": the main panel's answer text, {"answer": [...]}.
function readAnswer(text, maxBytes) {
  if (typeof text !== "string" || text.length > maxBytes) return null;
  let parsed;
  try {
    parsed = JSON.parse(text);
  } catch (e) {
    return null;
  }
  if (!parsed || typeof parsed !== "object") return null;
  return cleanEntries(parsed.answer, 1, { left: kMaxEntries });
}

module.exports = {
  Status, Phase, newRoom, member, question, submittedIds, allSubmitted, inGame, reconnectStatus, gameStatus,
  askToJoinRoom, userJson, joinRoomJson, roomDetails, simulation, teacherView, readAnswer,
};
