// Sign-in address tests: whether an address belongs to a sign-in flow that
// must finish inside the application. Runs in every frame; the page gets
// matchesAuthUrl, isAuthLink and isAuthPopup, the other scripts use their own
// copies in the private namespace.
(function () {
  'use strict';
  const shared = window.__NORV_SHARED__;
  if (!shared || !shared.links || shared.auth) return;
  const { getRootDomain, pageConfig } = shared.links;

  // Every provider host in one place.
  const APPLE_ACCOUNT_HOST = 'appleid.apple.com';

  const signInParams = new Set([
    'client_id', 'redirect_uri', 'response_type', 'code_challenge', 'samlrequest', 'samlresponse', 'relaystate',
    'wtrealm', 'wreply', 'logintorp', 'openid.mode', 'openid.return_to',
  ]);
  const oauthHostPatterns = [
    /^accounts\.google\.(?:com|[a-z]{2}|com\.[a-z]{2}|co\.[a-z]{2})$/,
    /^login\.microsoftonline\.com$/,
  ];
  // Providers whose hosts also serve ordinary pages: only their sign-in paths count.
  const providerEndpoint = [
    { host: /^appleid\.apple\.com$/, path: /^\/auth(?:\/|$)/ },
    { host: /^(?:www\.)?facebook\.com$/, path: /^\/(?:[^/]+\/)?dialog\/oauth(?:\/|$)/ },
  ];
  const enterpriseHostPatterns = [
    /^(?!www\.)[a-z0-9-]+\.okta\.com$/,
    /^(?!www\.)[a-z0-9-]+\.auth0\.com$/,
  ];
  const oauthPathPatterns = [/\/(?:oauth2?|auth|authorize|signin|login|servicelogin)(?:\/|$)/];
  const enterprisePathPatterns = [
    /\/saml2?\/(sso|acs|login|metadata|consume|redirect|callback|continue)/,
    /\/sso\/(saml|oidc|oauth|login|authorize|redirect|callback|acs|start|continue|metadata)/,
    /\/adfs\/ls\b/,
  ];
  const authWindowNames = new Set(['AppleAuthentication', 'oauth2', 'oauth', 'google-auth', 'auth-popup', 'signin', 'login']);

  function parse(text, base) {
    try {
      return base === undefined ? new URL(text) : new URL(text, base);
    } catch (e) {
      return null;
    }
  }

  function rootDomainOf(text) {
    const address = typeof text === 'string' && text !== '' ? parse(text) : null;
    return address && address.hostname ? getRootDomain(address.hostname) : null;
  }

  // A query value read as an address: as it stands, then percent-decoded.
  function addressInValue(value) {
    const candidates = [value];
    try {
      candidates.push(decodeURIComponent(value));
    } catch (e) { /* not percent-encoded text */ }
    for (const candidate of candidates) {
      const address = parse(candidate);
      if (address && (address.protocol === 'http:' || address.protocol === 'https:')) return address;
    }
    return null;
  }

  function isProviderHost(host, path) {
    return oauthHostPatterns.some((p) => p.test(host))
      || providerEndpoint.some((rule) => rule.host.test(host) && rule.path.test(path))
      || enterpriseHostPatterns.some((p) => p.test(host));
  }

  function signsInToThisSite(address, baseUrl) {
    const sites = new Set([rootDomainOf(String(baseUrl)), rootDomainOf(pageConfig().url)].filter(Boolean));
    if (address.hostname && sites.has(getRootDomain(address.hostname))) return true;
    for (const [name, value] of address.searchParams) {
      if (signInParams.has(name.toLowerCase())) return true;
      const returnAddress = addressInValue(value);
      if (returnAddress && sites.has(getRootDomain(returnAddress.hostname))) return true;
    }
    return false;
  }

  // Only the origin and path are logged: the query of a sign-in address
  // carries codes and tokens.
  function loggable(address) {
    return address.protocol + '//' + address.host + address.pathname;
  }

  function matchesAuthUrl(url, baseUrl) {
    try {
      const base = baseUrl === undefined ? window.location.href : baseUrl;
      const address = parse(String(url), String(base));
      if (!address) return false;
      const host = address.hostname.toLowerCase();
      const path = address.pathname.toLowerCase();
      const signInPath = oauthPathPatterns.some((p) => p.test(path)) || enterprisePathPatterns.some((p) => p.test(path));
      const matched = isProviderHost(host, path) || (signInPath && signsInToThisSite(address, base));
      if (matched) console.log('[Norv] OAuth URL detected:', loggable(address));
      return matched;
    } catch (e) {
      return false;
    }
  }

  function isAuthLink(url) {
    return matchesAuthUrl(url);
  }

  function isAuthPopup(url, name) {
    return authWindowNames.has(name) || matchesAuthUrl(url);
  }

  // The Apple sign-in window must stay a real popup that answers its opener.
  function isAppleAuthPopup(url, name) {
    if (name === 'AppleAuthentication') return true;
    const address = parse(String(url), window.location.href);
    return !!address && address.hostname.toLowerCase() === APPLE_ACCOUNT_HOST;
  }

  Object.defineProperty(shared, 'auth', {
    value: Object.freeze({ matchesAuthUrl, isAuthLink, isAuthPopup, isAppleAuthPopup, loggable }),
    enumerable: true,
  });
  // Plain properties: a page's own declaration of the same name simply wins.
  window.matchesAuthUrl = matchesAuthUrl;
  window.isAuthLink = isAuthLink;
  window.isAuthPopup = isAuthPopup;
})();
