// Links forwarded from subframes: the top window opens a frame's address
// only from a nested frame of its own, while the user is acting in the page,
// and a few times a second. Listening starts at document start; the link
// router connects the opener once it stands.

import { FRAME_MESSAGE, OPENABLE_SCHEMES, parse } from './page.js';

// A frame may have an address opened only while the user is acting in
// this page, and only a few times a second.
const FRAME_LINKS_PER_SECOND = 3;
const frameLinkTimes = [];
function userIsActing() {
  const activation = navigator.userActivation;
  return !!activation && activation.isActive;
}
export function frameLinkSlot() {
  const now = Date.now();
  while (frameLinkTimes.length && now - frameLinkTimes[0] >= 1000) frameLinkTimes.shift();
  if (frameLinkTimes.length >= FRAME_LINKS_PER_SECOND) return false;
  frameLinkTimes.push(now);
  return true;
}

function isNestedFrame(source, parent, depth) {
  if (depth > 32) return false;
  const frames = parent.frames;
  for (let i = 0; i < frames.length; i += 1) {
    const frame = frames[i];
    if (frame === source || isNestedFrame(source, frame, depth + 1)) return true;
  }
  return false;
}

let openFrameLink = null;
let pendingFrameLinks = [];

function routeFrameLink(source, href) {
  try {
    if (!isNestedFrame(source, window, 0)) return;
    const address = parse(href);
    if (!address || !OPENABLE_SCHEMES.has(address.protocol)) return;
    if (openFrameLink) openFrameLink(address.href);
    else pendingFrameLinks.push({ source, href });
  } catch (error) {
    console.error('[Norv] Failed to route frame link:', error);
  }
}

// Starts listening for the subframes' messages.
export function installForwardedLinks() {
  window.addEventListener('message', (event) => {
    let url;
    try {
      const data = event.data;
      if (!data || typeof data !== 'object' || data.type !== FRAME_MESSAGE || typeof data.url !== 'string') return;
      if (!event.source || event.source === window) return;
      url = data.url;
    } catch (e) {
      return;
    }
    if (!userIsActing()) return;
    routeFrameLink(event.source, url);
  });
  window.addEventListener('pagehide', () => { pendingFrameLinks = []; });
}

// The opener of forwarded links, and the links that came before it.
export function connectForwardedLinks(open) {
  openFrameLink = open;
  const queued = pendingFrameLinks;
  pendingFrameLinks = [];
  for (const { source, href } of queued) routeFrameLink(source, href);
}
