// Whether fingers use the page: then the panel shows the on-screen buttons
// and the pointer's switch, and its targets are large enough for a finger
// (shell.html's body.touch). A finger on the page makes it so; a mouse's
// press makes it not, unless the screen's own pointer is a finger.
import { panelChanged } from './layout.js';

const fingerScreen = matchMedia('(pointer: coarse)');
document.body.classList.toggle('touch', fingerScreen.matches);
let byFinger = false;
// Whether the last press on the page was a finger's (or a pen's).
export const lastPressByFinger = () => byFinger;
function usedByFingers(on) {
  if (document.body.classList.contains('touch') === on) return;
  document.body.classList.toggle('touch', on);
  panelChanged();
}
window.addEventListener(
  'pointerdown',
  (e) => {
    byFinger = e.pointerType === 'touch' || e.pointerType === 'pen';
    if (byFinger) usedByFingers(true);
    else if (e.pointerType === 'mouse' && !fingerScreen.matches) usedByFingers(false);
  },
  { capture: true },
);
