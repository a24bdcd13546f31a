// Plugs the sound into the game at boot: it subscribes to what play reports.
// The frame loop calls auroraSnd and musElSync itself (frame.js).
import { on } from '../core/hub.js';
import { sfx, voice, initAudio, stopMusic, audioTick } from './audio.js';
import { rumble } from './rumble.js';

export function connectSound() {
  on('sfx', sfx);
  on('voice', voice);
  on('initAudio', initAudio);
  on('stopMusic', stopMusic);
  on('audioTick', audioTick);
  on('rumble', rumble);
}
