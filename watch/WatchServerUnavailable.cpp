// The watch server of a build without an HTTP library: it follows nothing and serves nothing, and
// says so when asked to start.
#include <stdexcept>

#include "watch/WatchServer.h"

namespace ZENIT::WATCH {

struct CWatchServer::SImpl {};

CWatchServer::CWatchServer(const SWatchSettings&, std::string) : m_pImpl(std::make_unique<SImpl>()) {}
CWatchServer::~CWatchServer() = default;

int CWatchServer::Start() {
  throw std::runtime_error("this build of pelidor serves no page (it was built without cpp-httplib); "
                           "--lines works");
}

void CWatchServer::Publish(const REPORT::SReportAnalysis&, const SHealth&) {}
void CWatchServer::Stop() {}
size_t CWatchServer::StreamCount() const { return 0; }

}  // namespace ZENIT::WATCH
