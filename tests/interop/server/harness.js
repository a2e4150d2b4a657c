// Starts the real-time server alone on loopback and drives npm socket.io-client peers against it.
'use strict';
const { spawn } = require('node:child_process');
const readline = require('node:readline');
const { io } = require('socket.io-client');

const HOST = process.env.REALTIME_HOST;
const WAIT_MS = 5000;

// Starts the host with extra options; resolves once it prints its port.
function startHost(args = []) {
  if (!HOST) throw new Error('REALTIME_HOST is not set');
  const proc = spawn(HOST, ['--port', '0', ...args], { stdio: ['pipe', 'pipe', 'inherit'] });
  return new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error('host did not start')), WAIT_MS);
    proc.on('exit', (code) => reject(new Error(`host exited with ${code}`)));
    readline.createInterface({ input: proc.stdout }).on('line', (line) => {
      const m = /listening on 127\.0\.0\.1:(\d+)$/.exec(line);
      if (!m) return;
      clearTimeout(timer);
      const port = Number(m[1]);
      resolve({
        port,
        url: `http://127.0.0.1:${port}`,
        stop: () => new Promise((done) => {
          proc.removeAllListeners('exit');
          proc.on('exit', done);
          proc.stdin.end();
        }),
      });
    });
  });
}

// A connected client; no reconnection, so a close stays visible.
function connect(host, opts = {}) {
  const socket = io(host.url, {
    path: '/mgpio/', transports: ['websocket'], reconnection: false, forceNew: true, ...opts,
  });
  socket.received = [];
  socket.on('res', (m) => socket.received.push(m));
  return new Promise((resolve, reject) => {
    socket.once('connect', () => resolve(socket));
    socket.once('connect_error', reject);
  });
}

// Resolves with the first event `name` whose argument passes `pred`, already seen ones first for "res".
function next(socket, name, pred = () => true, ms = WAIT_MS) {
  return new Promise((resolve, reject) => {
    if (name === 'res') {
      const seen = socket.received.find(pred);
      if (seen) {
        socket.received.splice(socket.received.indexOf(seen), 1);
        resolve(seen);
        return;
      }
    }
    const timer = setTimeout(() => {
      socket.off(name, on);
      reject(new Error(`no ${name} within ${ms} ms`));
    }, ms);
    const on = (arg) => {
      if (!pred(arg)) return;
      clearTimeout(timer);
      socket.off(name, on);
      if (name === 'res') socket.received.splice(socket.received.indexOf(arg), 1);
      resolve(arg);
    };
    socket.on(name, on);
  });
}

const nextRes = async (socket, ev, pred = () => true, ms) =>
  (await next(socket, 'res', (m) => m.ev === ev && pred(m.data), ms)).data;

// The join request our client sends.
function joinRequest(userId, lobbyId, maxp = 2, extra = {}) {
  return {
    userId, name: `Name ${userId}`, balance: '125.50', lobbyId, maxp, avtar: 3,
    PPicture: `https://pictures.invalid/${userId}.png`, token: `token-${userId}`, waitingTime: 12, ...extra,
  };
}

// Joins and waits for the ack and the first join list that names us.
async function join(socket, userId, lobbyId, maxp = 2, extra = {}) {
  const ack = await socket.timeout(WAIT_MS).emitWithAck('join', joinRequest(userId, lobbyId, maxp, extra));
  if (!ack.ok) return { ack };
  const list = await nextRes(socket, 'join', (d) => d.users.some((u) => u.userId === userId));
  return { ack, list };
}

// Resolves when nothing matching arrives for `ms`; rejects when something does.
function nothing(socket, name, pred = () => true, ms = 300) {
  return new Promise((resolve, reject) => {
    const on = (arg) => {
      if (pred(arg)) {
        socket.off(name, on);
        reject(new Error(`unexpected ${name}: ${JSON.stringify(arg)}`));
      }
    };
    socket.on(name, on);
    setTimeout(() => {
      socket.off(name, on);
      resolve();
    }, ms);
  });
}

module.exports = { startHost, connect, next, nextRes, join, joinRequest, nothing, WAIT_MS };
