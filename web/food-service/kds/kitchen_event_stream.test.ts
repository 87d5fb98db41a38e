import { describe, expect, it } from 'vitest';
import { type KitchenEvent, KitchenEventStream } from './kitchen_event_stream';

function streamWith(events: KitchenEvent[]) {
  return new KitchenEventStream({ url: 'http://unused', token: 't', outletId: 'o', onEvent: (e) => events.push(e) });
}

describe('the stream reader cuts blocks at blank lines', () => {
  it.each([
    ['one block', 'event: kds.order.created\ndata: {"id":"a"}\n\n', [{ id: 'a', type: 'kds.order.created' }], ''],
    ['two data lines joined by a line feed', 'data: {"id":\ndata: "b"}\n\n', [{ id: 'b', type: 'message' }], ''],
    ['comments only', ': connected\n\n: ping\n\n', [], ''],
    ['an event name without data', 'event: kds.order.updated\n\n', [], ''],
    [
      'its own type over the event name',
      'event: x\ndata: {"type":"kds.order.updated"}\n\n',
      [{ type: 'kds.order.updated' }],
      '',
    ],
    ['text that is not JSON', 'data: not json\n\n', [], ''],
    ['a carriage return is no line end', 'data: {"a":1}\r\n\r\ndata: {"b":2}\n\n', [], ''],
    ['a block still open', 'data: {"a":1}\n\ndata: {"b"', [{ a: 1, type: 'message' }], 'data: {"b"'],
  ])('%s', (_what, text, expected, rest) => {
    const events: KitchenEvent[] = [];
    const stream = streamWith(events);
    stream.buffer = text;
    stream.flushBuffer();
    expect(events).toEqual(expected);
    expect(stream.buffer).toBe(rest);
  });

  it('joins a block split across chunks', () => {
    const events: KitchenEvent[] = [];
    const stream = streamWith(events);
    for (const chunk of ['event: kds.ord', 'er.created\nda', 'ta: {"id":"c"}\n', '\n: ping\n', '\n']) {
      stream.buffer += chunk;
      stream.flushBuffer();
    }
    expect(events).toEqual([{ id: 'c', type: 'kds.order.created' }]);
    expect(stream.buffer).toBe('');
  });
});
