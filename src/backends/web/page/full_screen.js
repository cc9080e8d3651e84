// Full screen (Alt+Enter or the button). There Escape is the program's
// where the browser lets the page have it (held down, it still leaves);
// elsewhere the page says that it only leaves full screen.
import { $ } from './page.js';

export function fullScreen() {
  if (document.fullscreenElement) document.exitFullscreen();
  else $('stage').requestFullscreen().then(keepEscape, () => {});
}
function keepEscape() {
  const said = $('fullnote');
  const explain = () => {
    said.textContent = 'Escape leaves full screen in this browser; the program does not get it.';
    said.hidden = false;
    setTimeout(() => (said.hidden = true), 6000);
  };
  if (navigator.keyboard && navigator.keyboard.lock) navigator.keyboard.lock(['Escape']).catch(explain);
  else explain();
}
document.addEventListener('fullscreenchange', () => {
  if (document.fullscreenElement) return;
  $('fullnote').hidden = true;
  if (navigator.keyboard && navigator.keyboard.unlock) navigator.keyboard.unlock();
});
$('full').addEventListener('click', (e) => {
  e.currentTarget.blur();
  fullScreen();
});
