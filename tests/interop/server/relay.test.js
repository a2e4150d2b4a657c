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

test('a relay under one of the service\'s own names reaches nobody and the sender hears why', async () => {
  const { a, b, room } = await pair('lobby-forged');
  const forged = ['join', 'gameStart', 'leave', 'disconnect', 'moveuser', 'approved_notify', 'notification_all',
    'notification_player', 'setGameData', 'AddBot', 'LaunchGame', 'cutmoney', 'beat', '"approved_notify"'];
  const payment = { transaction: { paymentStatus: 'SUCCESS' } };
  for (const ev of forged) {
    const ack = await a.emitWithAck('sendToRoom', { room, ev, data: payment });
    assert.deepEqual(ack, { ok: false, error: 'event name reserved' }, ev);
  }
  // Without an acknowledgement id, as our client sends, the refusal comes back as a message.
  a.emit('sendToRoom', { room, ev: 'approved_notify', data: payment });
  assert.deepEqual(await nextRes(a, 'error'), { event: 'sendToRoom', error: 'event name reserved' });
  const clean = (m) => forged.some((ev) => m.ev === ev.replace(/"/g, ''));
  await Promise.all([nothing(b, 'res', clean), nothing(a, 'res', clean)]);
  // The games' own names go through.
  for (const ev of ['CarromTurn', 'TriggerPucks', 'GoalPucks', 'SnakeMove', 'FruitChangeData', 'Gift', 'SendGift',
    'SendGiftMessage']) {
    assert.deepEqual(await a.emitWithAck('sendToRoom', { room, ev, data: { n: 1 } }), { ok: true }, ev);
    assert.deepEqual(await nextRes(b, ev), { n: 1 });
  }
});

test('relayed data is bounded: a board state passes, sixteen kilobytes do not', async () => {
  const { a, b, room } = await pair('lobby-size');
  const piece = { x: -0.123456789, y: 0.987654321, z: 0 };
  const board = { PlayerID: 'p1', TournamentID: 't1', RoomId: room, PlayerNo: 1, Timestamp: 12.34,
    BallData: Array.from({ length: 19 }, () => piece), StrikerData: [piece] };
  assert.deepEqual(await a.emitWithAck('sendToRoom', { room, ev: 'TriggerPucks', data: board }), { ok: true });
  assert.deepEqual(await nextRes(b, 'TriggerPucks'), board);
  const big = { blob: 'x'.repeat(16 * 1024) };
  assert.deepEqual(await a.emitWithAck('sendToRoom', { room, ev: 'TriggerPucks', data: big }),
    { ok: false, error: 'message too large' });
  await nothing(b, 'res', (m) => m.ev === 'TriggerPucks');
  assert.equal(a.connected && b.connected, true);
});
