// The npm socket.io server running the same room relay as ours: rooms per lobby and size,
// "join" lists, members-only "sendToRoom" forwarded as "res". Loopback only; no tokens (bench).
'use strict';
const http = require('node:http');
const { Server } = require('socket.io');

const port = Number(process.argv[2] || 0);
const httpServer = http.createServer();
const io = new Server(httpServer, { path: '/mgpio/', transports: ['websocket'], serveClient: false });

const open = new Map(); // "lobby|maxp" -> [{ name, users }]
let counter = 0;

io.on('connection', (socket) => {
  const seats = new Map(); // room name -> room
  socket.on('join', (req, ack) => {
    if (!req || typeof req.userId !== 'string' || typeof req.lobbyId !== 'string' || !Number.isInteger(req.maxp)) {
      if (ack) ack({ ok: false, error: 'bad request' });
      return;
    }
    const key = `${req.lobbyId}|${req.maxp}`;
    const list = open.get(key) || [];
    let room = list.find((r) => !r.users.some((u) => u.userId === req.userId));
    if (!room) {
      room = { name: `room_${++counter}`, key, users: [] };
      list.push(room);
      open.set(key, list);
    }
    room.users.push({
      userId: req.userId, name: req.name, lobbyId: req.lobbyId, balance: req.balance, avtar: req.avtar,
      PPicture: req.PPicture, maxp: req.maxp, waitingTime: 0,
    });
    if (room.users.length >= req.maxp) open.set(key, list.filter((r) => r !== room));
    seats.set(room.name, room);
    socket.join(room.name);
    io.to(room.name).emit('res', { ev: 'join', data: { roomName: room.name, users: room.users } });
    if (ack) ack({ ok: true, room: room.name });
  });
  socket.on('sendToRoom', (req, ack) => {
    if (!req || !seats.has(req.room)) {
      if (ack) ack({ ok: false, error: 'not in room' });
      return;
    }
    io.to(req.room).emit('res', { ev: req.ev, data: req.data });
    if (ack) ack({ ok: true });
  });
});

httpServer.listen(port, '127.0.0.1', () => {
  console.log(`node-relay-server listening on 127.0.0.1:${httpServer.address().port}`);
});
process.stdin.on('end', () => process.exit(0));
process.stdin.resume();
