// The PC speaker, a square wave through Web Audio. Browsers play nothing
// before the user's first click or key, which starts it; -s and -S (the
// program's first argument) leave it silent.
import { page } from './page.js';

let audio = null, tone = null;
export function startAudio() {
  if (audio || page.args[0] === '-s' || page.args[0] === '-S') return;
  const Context = window.AudioContext || window.webkitAudioContext;
  if (!Context) return;
  audio = new Context();
  audio.suspend();
}

// The speaker's tone in Hz, 0 for none. The stepped clock counts the beeps
// for the tests.
export function sound(hz) {
  if (page.step.on && hz) page.step.beeps.push(hz);
  if (!audio) return;
  if (tone) {
    tone.stop();
    tone.disconnect();
    tone = null;
  }
  if (!hz) {
    audio.suspend();
    return;
  }
  audio.resume();
  tone = audio.createOscillator();
  tone.type = 'square';
  tone.frequency.value = hz;
  const gain = audio.createGain();
  gain.gain.value = 0.06;
  tone.connect(gain).connect(audio.destination);
  tone.start();
}
