// The npm socket.io server the platform socket client is tested against. Listens on 127.0.0.1
// only and prints "PORT <n>" once it listens.
//   node server.js [--port N] [--ping-interval ms] [--ping-timeout ms]
// A test may also act as the other side of a protocol: a socket that sends "probe" becomes a
// probe; "script" (name, ...args) from it sends that event to every socket of the namespace but
// the probes, and "history" answers (acknowledgement) with every event the other sockets sent
// since the server started, oldest first, as [name, ...args].
"use strict";
const http = require("http");
const { Server } = require("socket.io");

function option(name, fallback) {
  const i = process.argv.indexOf(name);
  return i >= 0 && i + 1 < process.argv.length ? Number(process.argv[i + 1]) : fallback;
}

const httpServer = http.createServer();
const io = new Server(httpServer, {
  path: "/socket.io/",
  transports: ["websocket"],
  pingInterval: option("--ping-interval", 25000),
  pingTimeout: option("--ping-timeout", 20000),
  maxHttpBufferSize: 1e7,
});

const history = [];

function handlers(socket) {
  let isProbe = false;
  socket.onAny((event, ...args) => {
    if (!isProbe && event !== "probe") history.push([event, ...args.filter((a) => typeof a !== "function")]);
  });
  socket.on("probe", () => {
    isProbe = true;
    socket.join("probes");
    socket.emit("probing");
  });
  socket.on("script", (name, ...args) => {
    if (isProbe) socket.nsp.except("probes").emit(name, ...args);
  });
  socket.on("history", (reply) => {
    if (isProbe && typeof reply === "function") reply(history);
  });
  socket.emit("welcome", socket.nsp.name, socket.id);
  // Sends the arguments back under the same name.
  socket.on("echo", (...args) => socket.emit("echo", ...args));
  // Answers the acknowledgement with the arguments it was given.
  socket.on("ack", (...args) => {
    const reply = args.pop();
    if (typeof reply === "function") reply(...args);
  });
  // Asks the client a question with an acknowledgement and reports the client's answer.
  socket.on("ask", (...args) => {
    socket.emit("question", ...args, (...answer) => socket.emit("answer", ...answer));
  });
  // A message of the given number of bytes.
  socket.on("big", (bytes) => socket.emit("big", "x".repeat(Math.min(Number(bytes) || 0, 5e7))));
  // Raw WebSocket frames exactly as given, then "after" so the client can tell it survived them.
  socket.on("raw", (frames) => {
    const ws = socket.conn.transport.socket;
    for (const frame of frames) ws.send(typeof frame === "string" ? frame : Buffer.from(frame));
    socket.emit("after", frames.length);
  });
  socket.on("kick", () => socket.disconnect(true));
}

io.on("connection", handlers);
io.of("/room").on("connection", handlers);

httpServer.listen(option("--port", 0), "127.0.0.1", () => {
  process.stdout.write(`PORT ${httpServer.address().port}\n`);
});
