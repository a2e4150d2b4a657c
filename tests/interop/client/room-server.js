// Room server on the canonical npm socket.io, for the interop tests of our C++ client.
// It speaks the room protocol (associateUserId, join, gameStart, leave, sendToRoom, all
// answered with "res" {ev, data}) plus a few "test:" events that let a test misbehave.
// Prints "listening <port>" once ready. Options:
//   --port N  --ping-interval MS  --ping-timeout MS  --max-payload BYTES
//   --tls CERT KEY  --connect-error MESSAGE
"use strict";

const fs = require("fs");
const http = require("http");
const https = require("https");
const { Server } = require("socket.io");

function option(name, fallback) {
  const i = process.argv.indexOf(name);
  return i > 0 && i + 1 < process.argv.length ? process.argv[i + 1] : fallback;
}

const port = Number(option("--port", "0"));
const tlsAt = process.argv.indexOf("--tls");
const httpServer =
  tlsAt > 0
    ? https.createServer({ cert: fs.readFileSync(process.argv[tlsAt + 1]), key: fs.readFileSync(process.argv[tlsAt + 2]) })
    : http.createServer();

const io = new Server(httpServer, {
  path: "/mgpio/",
  transports: ["websocket"],
  pingInterval: Number(option("--ping-interval", "25000")),
  pingTimeout: Number(option("--ping-timeout", "20000")),
  maxHttpBufferSize: Number(option("--max-payload", "1000000")),
});

const connectError = option("--connect-error", "");
if (connectError) {
  io.use((socket, next) => next(new Error(connectError)));
}

// room name -> { lobbyId, maxp, started, members: [{ socket, user }] }
const rooms = new Map();
let roomCounter = 0;

function usersOf(room) {
  return room.members.map((m) => m.user);
}

function tell(roomName, ev, data) {
  io.to(roomName).emit("res", { ev, data });
}

function leaveRoom(socket, ev) {
  const roomName = socket.data.room;
  if (!roomName || !rooms.has(roomName)) return;
  const room = rooms.get(roomName);
  room.members = room.members.filter((m) => m.socket !== socket);
  socket.leave(roomName);
  socket.data.room = "";
  tell(roomName, ev, { room: roomName, userId: socket.data.userId || "", users: usersOf(room) });
  if (room.members.length === 0) rooms.delete(roomName);
}

function text(v) {
  return typeof v === "string" ? v : "";
}

io.on("connection", (socket) => {
  socket.data.room = "";
  socket.data.received = 0;
  socket.onAny(() => {
    socket.data.received += 1;
  });

  socket.on("associateUserId", (msg) => {
    if (msg && typeof msg.userId === "string") socket.data.userId = msg.userId;
  });

  socket.on("join", (msg) => {
    if (!msg || typeof msg !== "object") return;
    const lobbyId = text(msg.lobbyId);
    const maxp = Number.isInteger(msg.maxp) && msg.maxp > 0 ? msg.maxp : 2;
    if (socket.data.room) leaveRoom(socket, "leave");
    let roomName = "";
    for (const [name, room] of rooms) {
      if (room.lobbyId === lobbyId && room.maxp === maxp && !room.started && room.members.length < maxp) {
        roomName = name;
        break;
      }
    }
    if (!roomName) {
      roomCounter += 1;
      roomName = `${lobbyId}_${roomCounter}`;
      rooms.set(roomName, { lobbyId, maxp, started: false, members: [] });
    }
    const user = {
      userId: text(msg.userId),
      name: text(msg.name),
      lobbyId,
      balance: text(msg.balance),
      avtar: Number.isInteger(msg.avtar) ? msg.avtar : 0,
      PPicture: text(msg.PPicture),
      maxp,
      waitingTime: typeof msg.waitingTime === "number" ? msg.waitingTime : 0,
    };
    socket.data.userId = user.userId;
    socket.data.room = roomName;
    rooms.get(roomName).members.push({ socket, user });
    socket.join(roomName);
    tell(roomName, "join", { roomName, users: usersOf(rooms.get(roomName)) });
  });

  socket.on("gameStart", (msg) => {
    const roomName = msg && text(msg.room);
    const room = rooms.get(roomName);
    if (!room || socket.data.room !== roomName) return;
    room.started = true;
    tell(roomName, "gameStart", { room: roomName, lobbyId: text(msg.lobbyId), userId: text(msg.userId), users: usersOf(room) });
  });

  socket.on("leave", () => leaveRoom(socket, "leave"));

  socket.on("sendToRoom", (msg) => {
    if (!msg || typeof msg !== "object") return;
    const roomName = text(msg.room);
    // Relay only into the room the sender sits in.
    if (!roomName || socket.data.room !== roomName) return;
    tell(roomName, msg.ev, msg.data);
  });

  socket.on("disconnect", () => leaveRoom(socket, "disconnect"));

  // ---- test helpers ----
  socket.on("echo", (...args) => {
    const ack = typeof args[args.length - 1] === "function" ? args.pop() : null;
    if (ack) ack(...args);
    else socket.emit("echo", ...args);
  });

  socket.on("noAck", () => {});

  socket.on("test:count", (ack) => {
    if (typeof ack === "function") ack(socket.data.received);
  });

  // Writes frames straight onto the WebSocket, below both protocol layers.
  socket.on("test:raw", (frames) => {
    const ws = socket.conn.transport.socket;
    for (const f of frames) {
      if (typeof f.text === "string") ws.send(f.text);
      else if (typeof f.binary === "string") ws.send(Buffer.from(f.binary, "base64"), { binary: true });
      else if (typeof f.textBytes === "string") ws.send(Buffer.from(f.textBytes, "base64"), { binary: false });
    }
  });

  socket.on("test:binary", () => {
    socket.emit("bin", Buffer.from([1, 2, 3]), { nested: Buffer.from([250, 251]), n: 7 });
  });

  socket.on("test:disconnect", () => socket.disconnect(true));

  // Stops the heartbeat but keeps other traffic flowing, as a half-dead server would.
  socket.on("test:stopPings", (everyMs) => {
    const conn = socket.conn;
    clearTimeout(conn.pingIntervalTimer);
    clearTimeout(conn.pingTimeoutTimer);
    conn.pingTimeoutTimer = null;
    conn.pingIntervalTimer = { refresh() {} };
    conn.schedulePing = () => {};
    const timer = setInterval(() => socket.emit("res", { ev: "tick", data: {} }), Number(everyMs) || 50);
    socket.on("disconnect", () => clearInterval(timer));
  });
});

httpServer.listen(port, "127.0.0.1", () => {
  process.stdout.write(`listening ${httpServer.address().port}\n`);
});

process.on("SIGTERM", () => process.exit(0));
