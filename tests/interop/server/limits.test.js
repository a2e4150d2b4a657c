// Limits: frame size, message rate, rooms per connection. Only the offender is dropped.
'use strict';
const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const { startHost, connect, next, nextRes, join } = require('./harness');

let host;
before(async () => {
  host = await startHost(['--max-payload', '2000', '--rate', '50', '--burst', '50', '--rooms', '2']);
});
after(async () => { await host.stop(); });

// A bystander sharing a room with the offender must keep relaying.
async function bystanderWith(offender, lobby) {
  const b = await connect(host);
  const { ack } = await join(b, `${lobby}-bystander`, lobby);
  await join(offender, `${lobby}-offender`, lobby);
  return { b, room: ack.room };
}

async function stillWorks(b, room) {
  assert.equal(b.connected, true);
  const ack = await b.emitWithAck('sendToRoom', { room, ev: 'Alive', data: { ok: 1 } });
  assert.equal(ack.ok, true);
  assert.deepEqual(await nextRes(b, 'Alive'), { ok: 1 });
}

const cases = [
  {
    name: 'an oversized frame',
    reason: 'transport close',
    offend: (s, room) => s.emit('sendToRoom', { room, ev: 'Big', data: 'x'.repeat(5000) }),
  },
  {
    name: 'a flood over the message rate',
    reason: 'io server disconnect',
    offend: (s, room) => { for (let i = 0; i < 200; i++) s.emit('sendToRoom', { room, ev: 'Flood', data: { i } }); },
  },
  {
    name: 'more rooms than allowed',
    reason: 'io server disconnect',
    offend: (s) => { for (const l of ['extra-1', 'extra-2']) s.emit('join', { userId: 'greedy', lobbyId: l, maxp: 2, token: 'token-greedy' }); },
  },
];

for (const c of cases) {
  test(`${c.name} disconnects only the offender`, async () => {
    const offender = await connect(host);
    const lobby = `lobby-${c.name.replace(/\W+/g, '-')}`;
    const { b, room } = await bystanderWith(offender, lobby);
    const gone = next(offender, 'disconnect');
    c.offend(offender, room);
    assert.equal(await gone, c.reason);
    const d = await nextRes(b, 'disconnect');
    assert.equal(d.userId, `${lobby}-offender`);
    await stillWorks(b, room);
    b.close();
  });
}
