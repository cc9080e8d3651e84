// Where on the program's screen a pointer event is.
import { $ } from './page.js';

const canvas = $('screen');

// The screen pixel under a client position, [x, y] from 0.
export function screenPoint(e) {
  const box = canvas.getBoundingClientRect();
  return [
    Math.min(319, Math.max(0, Math.floor(((e.clientX - box.left) * 320) / box.width))),
    Math.min(199, Math.max(0, Math.floor(((e.clientY - box.top) * 200) / box.height))),
  ];
}
// The positions the browser saw before the last of a motion event, which
// it hands the page once a frame.
export const coalescedBefore = (e) => (e.getCoalescedEvents ? e.getCoalescedEvents() : []).slice(0, -1);
