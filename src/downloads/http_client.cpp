/*
 * Builds, once per process, the libcurl share handle through which download transfers share the
 * DNS cache and TLS sessions, with one mutex for each kind of shared data, taken through lock
 * callbacks. The result, success or failure text, is cached in a function-local static and handed
 * to every caller.
 */
#include "downloads/http_client.h"

#include <string>

namespace norv::downloads {
namespace {

// libcurl passes the client back as user data, and each curl_lock_data kind indexes its own mutex.
// The access mode is ignored, so shared and exclusive requests both lock fully.
void lock_share(CURL*, curl_lock_data data, curl_lock_access, void* client) {
  static_cast<Client*>(client)->locks[data].lock();
}
void unlock_share(CURL*, curl_lock_data data, void* client) { static_cast<Client*>(client)->locks[data].unlock(); }

Result<Client*> build_client() {
  const auto failed = [](std::string why) {
    return Result<Client*>::failure("Failed to build download HTTP client: " + why);
  };
  if (CURLcode code = curl_global_init(CURL_GLOBAL_DEFAULT); code != CURLE_OK) return failed(curl_easy_strerror(code));
  // Lives for the process, as the transfers that use it may.
  auto* client = new Client;
  client->share = curl_share_init();
  if (!client->share) return failed("no share handle");
  CURLSHcode code = curl_share_setopt(client->share, CURLSHOPT_LOCKFUNC, lock_share);
  if (code == CURLSHE_OK) code = curl_share_setopt(client->share, CURLSHOPT_UNLOCKFUNC, unlock_share);
  if (code == CURLSHE_OK) code = curl_share_setopt(client->share, CURLSHOPT_USERDATA, client);
  if (code == CURLSHE_OK) code = curl_share_setopt(client->share, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
  if (code == CURLSHE_OK) code = curl_share_setopt(client->share, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
  if (code != CURLSHE_OK) return failed(curl_share_strerror(code));
  return Result<Client*>::success(client);
}

}  // namespace

const Result<Client*>& download_client() {
  static const Result<Client*> cell = build_client();  // built once, also when two downloads start together
  return cell;
}

}  // namespace norv::downloads
