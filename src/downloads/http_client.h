#pragma once
// The HTTP client every download shares: built on the first download and
// kept for the process, or its failure kept as the answer of every later one.
#include <curl/curl.h>

#include <array>
#include <mutex>

#include "shell/result.h"

namespace norv::downloads {

// What every transfer shares: the DNS cache and TLS sessions. Connections are
// kept per download (across its redirects): libcurl does not share them
// between threads safely.
struct Client {
  CURLSH* share = nullptr;
  std::array<std::mutex, CURL_LOCK_DATA_LAST> locks;
};

// The shared client, built on first use, or the kept failure text.
const Result<Client*>& download_client();

}  // namespace norv::downloads
