// The program's text console, which stands in the picture's place outside
// graphics mode.
import { $ } from './page.js';

// The program's text, UTF-8.
export function consoleWrite(bytes) {
  $('console').textContent += new TextDecoder().decode(bytes);
}
export function consoleClear() {
  $('console').textContent = '';
}
// The console once the program has ended with `code`.
export function consoleEnded(code) {
  $('stage').classList.add('text');
  $('console').textContent += '\nORVEX has ended' + (code ? ' (exit code ' + code + ')' : '') + '. Reload the page to start it again.\n';
}
