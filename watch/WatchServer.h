#pragma once

#include <memory>
#include <string>

#include "report/ReportData.h"
#include "watch/AcquisitionHealth.h"
#include "watch/WatchSettings.h"

namespace ZENIT::WATCH {

// The HTTP side of `pelidor watch`: serves the page at "/", the analysis as it grows as a stream
// of server-sent events at "/events", and the health alone at "/health". Nothing else: every other
// path is 404, every method but GET and HEAD 405, and no part of a request is ever used as a
// file name. Read-only; at most nMaxClients event streams at once (more are told 503). Publish
// and Stop may be called from any one thread while requests are served on the server's own.
class CWatchServer {
public:
  CWatchServer(const SWatchSettings& settings, std::string strPage);
  ~CWatchServer();  // stops
  CWatchServer(const CWatchServer&) = delete;
  CWatchServer& operator=(const CWatchServer&) = delete;

  // Binds the address and serves on a thread of its own; returns the port it listens on. Throws
  // std::runtime_error when the address cannot be bound.
  int Start();

  // Takes in the spectra of the analysis beyond those already published (the columns only grow)
  // and the health, and wakes every stream to send them.
  void Publish(const REPORT::SReportAnalysis& analysis, const SHealth& health);

  // Ends every stream, closes every connection and the listening socket, and waits for the
  // serving threads. Idempotent.
  void Stop();

  // Event streams open now.
  size_t StreamCount() const;

private:
  struct SImpl;
  std::unique_ptr<SImpl> m_pImpl;
};

}  // namespace ZENIT::WATCH
