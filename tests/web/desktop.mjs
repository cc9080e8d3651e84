// The desktop program under Xvfb, driven with xdotool, for the browser
// tests that compare the page with it: a server that picks its own display,
// orvex in a folder of its own, both ended and removed by close().
import { execFileSync, spawn } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';

import { tempDir } from './replay.mjs';
import { readPng } from './tool.mjs';

const tools = ['/usr/bin/Xvfb', '/usr/bin/xdotool', '/usr/bin/import'];

// Why no desktop session can be had, or null.
export function desktopMissing(orvex) {
  for (const tool of [orvex, ...tools]) if (!fs.existsSync(tool)) return `${tool} is missing`;
  return null;
}

// Sessions still open when the tests end (a failure, an interrupt) are
// ended with them, so that no display or program is left running.
const opened = new Set();
process.on('exit', () => {
  for (const session of opened) session.close();
});

export class DesktopSession {
  // `tool` reads the window's pictures (tool.mjs).
  static async open(orvex, tool, args = []) {
    const session = new DesktopSession(tool);
    opened.add(session);
    try {
      await session.start(orvex, args);
    } catch (e) {
      session.close();
      throw e;
    }
    return session;
  }

  constructor(tool) {
    this.tool = tool;
  }

  async start(orvex, args) {
    this.dir = tempDir('desktop');
    this.server = spawn(tools[0], ['-displayfd', '3', '-screen', '0', '1280x1024x24', '-nolisten', 'tcp', '-noreset'], {
      stdio: ['ignore', 'ignore', 'ignore', 'pipe'],
    });
    this.display = await new Promise((resolve, reject) => {
      let text = '';
      this.server.stdio[3].on('data', (d) => {
        text += d;
        if (text.includes('\n')) resolve(':' + text.trim());
      });
      this.server.on('exit', () => reject(new Error('Xvfb did not start')));
    });
    this.env = { ...process.env, DISPLAY: this.display, SDL_AUDIODRIVER: 'dummy' };
    this.program = spawn(orvex, args, { cwd: this.dir, env: this.env, stdio: 'ignore' });
    for (let tries = 0; !this.window; ++tries) {
      if (tries > 300) throw new Error('the window of orvex did not show');
      await new Promise((resolve) => setTimeout(resolve, 100));
      try {
        this.window = this.xdotool('search', '--onlyvisible', '--name', '^ORVEX$').split('\n')[0];
      } catch {
        // not yet
      }
    }
    const geometry = this.xdotool('getwindowgeometry', this.window).match(/Geometry: (\d+)x(\d+)/);
    this.width = Number(geometry[1]);
    this.height = Number(geometry[2]);
    await new Promise((resolve) => setTimeout(resolve, 300));
  }

  xdotool(...args) {
    return execFileSync(tools[1], args, { env: this.env, encoding: 'utf8' }).trim();
  }

  // The window position over the centre of screen pixel (x, y), 0-based:
  // the picture fills the window, which has the 4:3 shape.
  at(x, y) {
    return [Math.floor(((x + 0.5) * this.width) / 320), Math.floor(((y + 0.5) * this.height) / 200)];
  }

  // xdotool commands in one run, so that their timing is xdotool's own.
  run(commands) {
    execFileSync(tools[1], commands.flat(Infinity).map(String), { env: this.env });
  }
  moveCommand(x, y) {
    return ['mousemove', '--window', this.window, ...this.at(x, y)];
  }

  // The window's picture as 320 x 200 RGB, each pixel sampled at its centre.
  picture() {
    const file = path.join(this.dir, 'window.png');
    execFileSync(tools[2], ['-window', this.window, '-depth', '8', 'png24:' + file], { env: this.env });
    const shot = readPng(this.tool, file);
    const rgb = Buffer.alloc(320 * 200 * 3);
    for (let y = 0; y < 200; ++y)
      for (let x = 0; x < 320; ++x) {
        const [wx, wy] = this.at(x, y);
        shot.rgb.copy(rgb, 3 * (y * 320 + x), 3 * (wy * shot.width + wx), 3 * (wy * shot.width + wx) + 3);
      }
    return rgb;
  }

  close() {
    opened.delete(this);
    if (this.program && this.program.exitCode === null) this.program.kill('SIGKILL');
    if (this.server && this.server.exitCode === null) this.server.kill('SIGTERM');
    if (this.dir) fs.rmSync(this.dir, { recursive: true, force: true });
  }
}
