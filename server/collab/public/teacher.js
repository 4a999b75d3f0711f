// The teacher's page: log in, make groups, and lead their rooms over the "/teacher" socket.
"use strict";
(function () {
  const $ = (id) => document.getElementById(id);
  let socket = null;
  const groups = new Map(); // id -> { group, room }

  function message(text) {
    const li = document.createElement("li");
    li.textContent = new Date().toLocaleTimeString() + " " + text;
    $("messages").prepend(li);
  }
  function call(name, ...args) {
    return new Promise((resolve, reject) =>
      socket.timeout(15000).emit(name, ...args, (err, answer) => {
        if (err) return reject(new Error("no answer"));
        if (!answer.ok) return reject(new Error(answer.error));
        resolve(answer.result);
      }));
  }
  async function action(name, groupId, ...more) {
    try {
      await call(name, groupId, ...more);
      message(name + ": done");
    } catch (e) {
      message(name + ": " + e.message);
    }
  }

  function cell(row, text, cls) {
    const td = document.createElement("td");
    td.textContent = text;
    if (cls) td.className = cls;
    row.appendChild(td);
    return td;
  }
  function button(parent, label, id, onClick) {
    const b = document.createElement("button");
    b.textContent = label;
    b.id = id;
    b.addEventListener("click", onClick);
    parent.appendChild(b);
    return b;
  }
  function render() {
    const box = $("groups");
    box.textContent = "";
    for (const { group, room } of groups.values()) {
      const div = document.createElement("div");
      div.className = "group";
      div.id = "group-" + group.id;
      const h = document.createElement("h3");
      h.textContent = group.name + " (group " + group.id + ")";
      div.appendChild(h);
      const state = document.createElement("p");
      state.className = "state";
      state.id = "state-" + group.id;
      const q = room.question || {};
      state.textContent = room.status + (room.status === "IN_GAME" ? " · " + room.phase + (room.paused ? " · paused" : "") : "") +
        " · question " + (room.questionIndex + 1) + " of " + group.questions.length + ": " + (q.mapName || "") + " " + (q.mission || "") +
        " · rounds " + room.round;
      div.appendChild(state);
      const table = document.createElement("table");
      const head = table.insertRow();
      for (const t of ["Student", "Online", "Joined", "Ready", "Role", ""]) {
        const th = document.createElement("th");
        th.textContent = t;
        head.appendChild(th);
      }
      for (const m of room.members) {
        const row = table.insertRow();
        row.id = "member-" + group.id + "-" + m.id;
        cell(row, m.name);
        cell(row, m.online ? "online" : "offline", m.online ? "online" : "offline");
        cell(row, m.kicked ? "removed" : m.joined ? "yes" : "no");
        cell(row, m.ready ? "ready" : "");
        cell(row, m.role);
        const td = cell(row, "");
        if (!m.kicked) button(td, "Remove", "kick-" + group.id + "-" + m.id, () => action("kick", group.id, m.id));
      }
      div.appendChild(table);
      const bar = document.createElement("div");
      button(bar, "Invite", "invite-" + group.id, () => action("invite", group.id));
      button(bar, "Start", "start-" + group.id, () => action("start", group.id));
      button(bar, room.paused ? "Resume" : "Pause", "pause-" + group.id, () => action(room.paused ? "unpause" : "pause", group.id));
      button(bar, "Next question", "next-" + group.id, () => action("next_question", group.id));
      button(bar, "End", "end-" + group.id, () => action("end", group.id));
      button(bar, "See their programs", "peek-" + group.id, () => action("peek", group.id));
      div.appendChild(bar);
      box.appendChild(div);
    }
  }

  async function open(token, name) {
    sessionStorage.setItem("velmora-teacher", JSON.stringify({ token, name }));
    $("who").textContent = name;
    $("login").hidden = true;
    $("desk").hidden = false;
    socket = io("/teacher", { auth: { token } });
    socket.on("connect_error", (e) => message("connection: " + e.message));
    socket.on("connect", async () => {
      message("connected");
      const list = await call("groups");
      groups.clear();
      for (const entry of list) groups.set(entry.group.id, entry);
      render();
      const questions = await call("questions");
      const select = $("group-questions");
      select.textContent = "";
      for (const q of questions) {
        const o = document.createElement("option");
        o.value = q.questionId;
        o.textContent = q.levelName + " · " + q.mapName + " · " + q.mission + " (" + q.questionId + ")";
        select.appendChild(o);
      }
    });
    socket.on("room_update", (room) => {
      const entry = groups.get(room.groupId);
      if (entry) {
        entry.room = room;
        render();
      }
    });
    socket.on("student_program", (p) => message("student " + p.userId + " of group " + p.groupId + " is building: " + p.answer));
    socket.on("portal_question", (p) => message("student " + p.userId + " of group " + p.groupId + " goes on to " + p.uniqueId));
  }

  $("login-form").addEventListener("submit", async (event) => {
    event.preventDefault();
    $("login-error").textContent = "";
    const res = await fetch("/teacher/login", {
      method: "POST",
      headers: { "Content-Type": "application/json" },
      body: JSON.stringify({ username: $("username").value, password: $("password").value }),
    });
    const answer = await res.json().catch(() => ({}));
    $("password").value = "";
    if (!res.ok) return ($("login-error").textContent = answer.error || "the login was refused");
    open(answer.token, answer.name);
  });

  $("group-form").addEventListener("submit", async (event) => {
    event.preventDefault();
    $("group-error").textContent = "";
    const newGroup = {
      name: $("group-name").value,
      questionIds: Array.from($("group-questions").selectedOptions).map((o) => Number(o.value)),
      students: $("group-students").value.split(",").map((s) => s.trim()).filter((s) => s),
      autoStart: $("group-auto").checked,
    };
    try {
      const entry = await call("create_group", newGroup);
      groups.set(entry.group.id, entry);
      render();
      message("group " + entry.group.name + " made");
    } catch (e) {
      $("group-error").textContent = e.message;
    }
  });

  const saved = sessionStorage.getItem("velmora-teacher");
  if (saved) {
    const { token, name } = JSON.parse(saved);
    open(token, name);
  }
})();
