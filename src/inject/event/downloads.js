// Download detection and routing: which addresses are files, their names,
// and whether the shell or the web view fetches them.

import { errorText, getUserLanguage, invoke, isChineseLanguage, parse, sameOrigin } from './page.js';

const DOWNLOADABLE_FILE_EXTENSIONS = {
  documents: ['pdf', 'doc', 'docx', 'xls', 'xlsx', 'ppt', 'pptx', 'txt', 'rtf', 'odt', 'ods', 'odp', 'pages',
    'numbers', 'key', 'epub', 'mobi'],
  archives: ['zip', 'rar', '7z', 'tar', 'gz', 'gzip', 'bz2', 'xz', 'lzma', 'deb', 'rpm', 'pkg', 'msi', 'exe', 'dmg',
    'apk', 'ipa'],
  data: ['csv', 'sql', 'db', 'sqlite'],
  scripts: ['sh', 'bat', 'ps1'],
  fonts: ['ttf', 'otf', 'woff', 'woff2', 'eot'],
  design: ['ai', 'psd', 'sketch', 'fig', 'xd'],
  system: ['iso', 'img', 'bin', 'torrent', 'jar', 'war', 'indd', 'fla', 'swf', 'raw'],
};
const ALL_DOWNLOADABLE_EXTENSIONS = new Set(Object.values(DOWNLOADABLE_FILE_EXTENSIONS).flat());
const PREVIEWABLE_MEDIA_EXTENSIONS = new Set([
  'png', 'jpg', 'jpeg', 'gif', 'webp', 'svg', 'bmp', 'tiff', 'tif', 'avif', 'heic', 'heif',
  'mp4', 'webm', 'mov', 'm4v', 'mkv', 'avi', 'ogv', 'mp3', 'wav', 'ogg', 'flac', 'aac', 'm4a',
]);
const DOWNLOAD_PATH_PATTERNS = ['/download/'];
export const nativeDownloadAnchors = new WeakSet();

function getExtension(url) {
  const address = parse(String(url));
  if (!address) return '';
  const path = address.pathname.toLowerCase();
  const dot = path.lastIndexOf('.');
  return dot < 0 ? '' : path.slice(dot + 1);
}
export function isPreviewableMedia(url) {
  return PREVIEWABLE_MEDIA_EXTENSIONS.has(getExtension(url));
}
export function isDownloadableFile(url) {
  if (isPreviewableMedia(url)) return false;
  const address = parse(String(url));
  if (!address) return false;
  if (address.searchParams.has('download') || address.searchParams.has('attachment')) return true;
  if (ALL_DOWNLOADABLE_EXTENSIONS.has(getExtension(url))) return true;
  const path = address.pathname.toLowerCase();
  return DOWNLOAD_PATH_PATTERNS.some((fragment) => path.includes(fragment));
}

// Characters that cannot stand in a file name, controls and format characters.
// eslint-disable-next-line no-control-regex -- the controls are what it looks for
const UNSAFE_NAME = /[\\/:*?"<>|\u0000-\u001f\u007f-\u009f\p{Cf}]/u;
function decodeFilenameSegment(segment) {
  let decoded;
  try {
    decoded = decodeURIComponent(segment);
  } catch (e) {
    return segment;
  }
  return UNSAFE_NAME.test(decoded) ? segment : decoded;
}

export function getFilenameFromUrl(url) {
  const stamp = () => new Date().toISOString().replace(/[:.]/g, '-');
  const text = String(url);
  const address = parse(text);
  if (!address) return 'image-' + stamp() + '.png';
  // A data: address has no file name: its "path" is the content itself.
  if (address.protocol !== 'data:') {
    const path = address.pathname;
    const name = decodeFilenameSegment(path.slice(path.lastIndexOf('/') + 1));
    if (name !== '' && name.includes('.')) return name;
  }
  let extension;
  if (text.startsWith('data:image/')) {
    const rest = text.slice(11);
    const ends = [rest.indexOf(';'), rest.indexOf(',')].filter((i) => i >= 0);
    extension = rest.slice(0, ends.length ? Math.min(...ends) : rest.length).split('+')[0];
    if (extension === 'jpeg') extension = 'jpg';
  } else if (text.includes('jpg') || text.includes('jpeg')) extension = 'jpg';
  else if (text.includes('png')) extension = 'png';
  else if (text.includes('gif')) extension = 'gif';
  else if (text.includes('webp')) extension = 'webp';
  else if (text.includes('svg')) extension = 'svg';
  else extension = 'png';
  return 'image-' + stamp() + '.' + extension;
}

function showDownloadError(filename) {
  const chinese = isChineseLanguage();
  const message = (chinese ? '下载失败: ' : 'Download failed: ') + filename;
  try {
    const Notify = window.Notification;
    if (Notify && Notify.permission === 'granted') {
      new Notify(chinese ? '下载错误' : 'Download Error', { body: message });
      return;
    }
  } catch (e) { /* a page's own Notification that fails: log instead */ }
  console.error(message);
}

export function isDownloadRequired(url, anchorElement) {
  const named = anchorElement && anchorElement.getAttribute && anchorElement.getAttribute('download');
  return !!named || isDownloadableFile(url);
}
export function isSpecialDownload(url) {
  return /^(?:blob|data):/i.test(String(url));
}

export function triggerNativeDownload(url, filename) {
  const anchor = document.createElement('a');
  anchor.href = url;
  anchor.download = filename || '';
  anchor.style.display = 'none';
  nativeDownloadAnchors.add(anchor);
  (document.body || document.documentElement).appendChild(anchor);
  anchor.click();
  anchor.remove();
}

const REFUSED_DOWNLOAD = /^(?:Command )?download_file not allowed\b/;
export async function downloadFile(url, filename) {
  try {
    const address = parse(String(url), window.location.href);
    const page = parse(window.location.href);
    if (window.norvNativeDownloads === true && (isSpecialDownload(url) || sameOrigin(address, page))) {
      triggerNativeDownload(url, filename);
      return;
    }
    const params = {
      url, filename, language: getUserLanguage(), user_agent: navigator.userAgent, page_url: window.location.href,
    };
    try {
      await invoke('download_file', { params });
    } catch (error) {
      // Refused (a frame of an origin no permission covers): the web view
      // downloads it itself. Another origin's file is then opened as the
      // engine opens it (the download attribute counts only within an
      // origin): a file it can show is shown, any other is saved.
      if (REFUSED_DOWNLOAD.test(errorText(error))) {
        triggerNativeDownload(url, filename);
        return;
      }
      console.error('Failed to download file:', filename, error);
      showDownloadError(filename);
    }
  } catch (error) {
    console.error('Failed to download file:', filename, error);
  }
}
