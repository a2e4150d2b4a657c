// Relay through a room: order, unchanged data, members only.
'use strict';
const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const { startHost, connect, nextRes, join, nothing } = require('./harness');

let host;
const open = [];
const client = async () => {
  const s = await connect(host);
  open.push(s);
  return s;
};
// The message rate limit is raised: this file floods on purpose.
before(async () => { host = await startHost(['--rate', '0']); });
after(async () => {
  open.forEach((s) => s.close());
  await host.stop();
});

async function pair(lobby) {
  const a = await client();
  const b = await client();
  const { ack } = await join(a, `${lobby}-a`, lobby);
  await join(b, `${lobby}-b`, lobby);
  await nextRes(a, 'join', (d) => d.users.length === 2);
  return { a, b, room: ack.room };
}

function collect(socket, ev, count) {
  return new Promise((resolve) => {
    const got = [];
    const on = (m) => {
      if (m.ev !== ev) return;
      got.push(m.data.n);
      if (got.length === count) {
        socket.off('res', on);
        resolve(got);
      }
    };
    socket.on('res', on);
  });
}

test('1,000 numbered messages arrive in the order sent, at the other player and back at the sender', async () => {
  const { a, b, room } = await pair('lobby-order');
  const count = 1000;
  const atB = collect(b, 'Numbered', count);
  const atA = collect(a, 'Numbered', count);
  for (let n = 0; n < count; n++) a.emit('sendToRoom', { room, ev: 'Numbered', data: { n } });
  const expected = Array.from({ length: count }, (_, i) => i);
  assert.deepEqual(await atB, expected);
  assert.deepEqual(await atA, expected);
});

test('both directions at once keep each sender in order', async () => {
  const { a, b, room } = await pair('lobby-both');
  const count = 300;
  const tagged = (socket, from) => new Promise((resolve) => {
    const got = [];
    socket.on('res', (m) => {
      if (m.ev !== from) return;
      got.push(m.data.n);
      if (got.length === count) resolve(got);
    });
  });
  const aFromB = tagged(a, 'FromB');
  const bFromA = tagged(b, 'FromA');
  for (let n = 0; n < count; n++) {
    a.emit('sendToRoom', { room, ev: 'FromA', data: { n } });
    b.emit('sendToRoom', { room, ev: 'FromB', data: { n } });
  }
  const expected = Array.from({ length: count }, (_, i) => i);
  assert.deepEqual(await aFromB, expected);
  assert.deepEqual(await bFromA, expected);
});

test('"ev" and "data" are forwarded unchanged', async () => {
  const { a, b, room } = await pair('lobby-same');
  const data = {
    PlayerID: 'p1', TournamentID: 't1', PlayerNo: 2,
    BallData: [{ x: -1.25, y: 0.5, z: 0 }, { x: 3e-7, y: 12345.678, z: 1 }],
    Timestamp: 17.02, Text: 'हिन्दी "quoted" \\ text', Nothing: null, RoomId: room,
  };
  await a.emitWithAck('sendToRoom', { room, ev: 'CarromStrikeAngel', data });
  const m = await nextRes(b, 'CarromStrikeAngel');
  assert.deepEqual(m, data);
  assert.deepEqual(Object.keys(m), Object.keys(data), 'member order is kept');
});

test('a sender outside the room is refused and nobody receives its message', async () => {
  const { a, b, room } = await pair('lobby-outsider');
  const outsider = await client();
  await join(outsider, 'outsider', 'lobby-elsewhere');
  const ack = await outsider.emitWithAck('sendToRoom', { room, ev: 'Intruder', data: { x: 1 } });
  assert.deepEqual(ack, { ok: false, error: 'not in room' });
  const none = (s) => nothing(s, 'res', (m) => m.ev === 'Intruder');
  await Promise.all([none(a), none(b)]);
  // Malformed envelopes are refused the same way.
  for (const bad of [{ room, data: {} }, { room, ev: '' }, { ev: 'X' }, { room: 7, ev: 'X' }]) {
    assert.equal((await a.emitWithAck('sendToRoom', bad)).ok, false, JSON.stringify(bad));
  }
  assert.equal(a.connected && b.connected && outsider.connected, true);
});
