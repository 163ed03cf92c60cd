#include "watch/WatchServer.h"

#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <condition_variable>
#include <mutex>
#include <shared_mutex>
#include <stdexcept>
#include <thread>

#include "report/ReportJson.h"

namespace ZENIT::WATCH {

namespace {

// Spectra per event: a page that connects late catches up in pieces, so that no single write
// holds the whole analysis in memory at once.
constexpr size_t SPECTRA_PER_EVENT = 256;
// A stream with nothing to send still writes a comment this often: the write that fails is what
// tells a client gone, and frees its place within a few seconds.
constexpr auto KEEP_ALIVE = std::chrono::seconds(2);
// How long a reconnecting page waits, in milliseconds, told with the first event.
constexpr int RECONNECT_MS = 1000;
// A request's own lines must arrive, and a client must take what is written, within this time.
constexpr time_t SOCKET_TIMEOUT_SECONDS = 5;
// Threads beyond the event streams, for pages, health requests and requests that are refused.
constexpr size_t SPARE_THREADS = 8;
// Bodies are refused beyond this: nothing served takes one.
constexpr size_t MAX_BODY = 1024;
constexpr time_t IDLE_CHECK_MICROSECONDS = 100000;
// How long a stop waits for the streams to write their end.
constexpr auto STREAM_END_WAIT = std::chrono::seconds(2);

bool IsLoopback(const std::string& strAddress) {
  return strAddress == "127.0.0.1" || strAddress == "::1" || strAddress == "localhost";
}

// The host part of a Host header ("127.0.0.1:8765", "[::1]:8765", "localhost").
std::string HostName(const std::string& strHost) {
  if (!strHost.empty() && strHost.front() == '[') {
    const size_t nEnd = strHost.find(']');
    return nEnd == std::string::npos ? strHost : strHost.substr(1, nEnd - 1);
  }
  return strHost.substr(0, strHost.find(':'));
}

}  // namespace

struct CWatchServer::SImpl {
  SWatchSettings settings;
  std::string strPage;
  httplib::Server server;
  std::thread thread;
  bool bStarted = false;

  // What the streams send, guarded by mutex; a version number per health tells streams it moved.
  mutable std::shared_mutex mutex;
  std::condition_variable_any cvNews;
  REPORT::SReportAnalysis analysis;
  std::string strHeaderJson;
  std::string strHealthJson = "{}";
  uint64_t nHealthVersion = 0;
  bool bStopping = false;
  std::atomic<size_t> nStreams{0};

  // What one stream has sent so far.
  struct SStream {
    size_t nSent = 0;
    uint64_t nHealthSent = 0;
    bool bStarted = false;
  };
  // Counts a stream until it has ended: written its end or failed a write, or, however the
  // connection ended, until its provider is gone. The library may keep a provider that is done
  // for as long as the connection stays open, so its end is counted where it happens.
  struct SStreamSlot {
    explicit SStreamSlot(std::atomic<size_t>& n) : rnStreams(n) {}
    ~SStreamSlot() { End(); }
    SStreamSlot(const SStreamSlot&) = delete;
    SStreamSlot& operator=(const SStreamSlot&) = delete;
    void End() {
      if (!bEnded.exchange(true)) --rnStreams;
    }
    std::atomic<size_t>& rnStreams;
    std::atomic<bool> bEnded{false};
  };

  bool HasNews(const SStream& stream) const {
    return bStopping || !stream.bStarted || stream.nSent < analysis.Count() || stream.nHealthSent != nHealthVersion;
  }

  // The next piece of one stream, or an empty text when it is to end.
  std::string NextEvents(SStream& stream) {
    std::shared_lock lock(mutex);
    cvNews.wait_for(lock, KEEP_ALIVE, [&] { return HasNews(stream); });
    if (bStopping) return {};
    std::string strOut;
    if (!stream.bStarted) {
      stream.bStarted = true;
      strOut += "retry: " + std::to_string(RECONNECT_MS) + "\nevent: header\ndata: " + strHeaderJson + "\n\n";
    }
    if (stream.nSent < analysis.Count()) {
      const size_t nLast = std::min(analysis.Count(), stream.nSent + SPECTRA_PER_EVENT);
      // The id is the number of spectra the page holds after this event: a page that
      // reconnects says it back and is sent only what follows.
      strOut += "id: " + std::to_string(nLast) + "\nevent: spectra\ndata: ";
      REPORT::WriteSpectraJson(analysis, stream.nSent, nLast, [&](std::string_view sv) { strOut += sv; });
      strOut += "\n\n";
      stream.nSent = nLast;
    }
    if (stream.nHealthSent != nHealthVersion && stream.nSent == analysis.Count()) {
      stream.nHealthSent = nHealthVersion;
      strOut += "event: health\ndata: " + strHealthJson + "\n\n";
    }
    if (strOut.empty()) strOut = ": still here\n\n";
    return strOut;
  }

  void ServeEvents(const httplib::Request& request, httplib::Response& response) {
    if (nStreams.fetch_add(1) >= settings.nMaxClients) {
      --nStreams;
      response.status = 503;
      response.set_header("Retry-After", "5");
      response.set_content("too many pages are watching: try again later\n", "text/plain; charset=utf-8");
      return;
    }
    auto spSlot = std::make_shared<SStreamSlot>(nStreams);
    auto spStream = std::make_shared<SStream>();
    // A page that reconnects (after a lost connection or a restart of the server) says how
    // many spectra it holds; one that names more than there are starts again from the first.
    std::string strLast = request.get_header_value("Last-Event-ID");
    if (strLast.empty()) strLast = request.get_param_value("from");
    size_t nHeld = 0;
    const auto result = std::from_chars(strLast.data(), strLast.data() + strLast.size(), nHeld);
    if (result.ec == std::errc() && result.ptr == strLast.data() + strLast.size()) {
      std::shared_lock lock(mutex);
      if (nHeld <= analysis.Count()) spStream->nSent = nHeld;
    }
    response.set_header("Cache-Control", "no-store");
    // A stream's connection serves nothing after it: closed when the stream ends, it cannot take
    // the page's reconnection while the server stops, only to cut it off half-answered.
    response.set_header("Connection", "close");
    response.set_chunked_content_provider(
        "text/event-stream; charset=utf-8",
        [this, spSlot, spStream](size_t, httplib::DataSink& sink) {
          const std::string strEvents = NextEvents(*spStream);
          if (strEvents.empty()) {
            // Stopping: the stream ends properly, so the page sees an end, not a broken answer,
            // and reconnects.
            sink.done();
            spSlot->End();
            return true;
          }
          if (sink.write(strEvents.data(), strEvents.size())) return true;
          spSlot->End();
          return false;
        });
  }

  void Route() {
    server.new_task_queue = [this] { return new httplib::ThreadPool(settings.nMaxClients + SPARE_THREADS); };
    server.set_read_timeout(SOCKET_TIMEOUT_SECONDS, 0);
    server.set_write_timeout(SOCKET_TIMEOUT_SECONDS, 0);
    server.set_keep_alive_max_count(100);
    server.set_keep_alive_timeout(SOCKET_TIMEOUT_SECONDS);
    server.set_payload_max_length(MAX_BODY);
    // The accepting thread waits this long at most before it looks whether it is to stop: a
    // stop that comes before it has entered its wait would otherwise leave it waiting forever.
    server.set_idle_interval(0, IDLE_CHECK_MICROSECONDS);

    server.set_pre_routing_handler([this](const httplib::Request& request, httplib::Response& response) {
      response.set_header("X-Content-Type-Options", "nosniff");
      if (request.method != "GET" && request.method != "HEAD") {
        response.status = 405;
        response.set_header("Allow", "GET, HEAD");
        response.set_content("only GET and HEAD are served here\n", "text/plain; charset=utf-8");
        return httplib::Server::HandlerResponse::Handled;
      }
      // Bound to this machine alone, the page answers only to this machine's names: a page of
      // another site whose name is made to point here cannot read it.
      if (IsLoopback(settings.strAddress) && !IsLoopback(HostName(request.get_header_value("Host")))) {
        response.status = 403;
        response.set_content("this server answers to 127.0.0.1, [::1] and localhost only\n", "text/plain; charset=utf-8");
        return httplib::Server::HandlerResponse::Handled;
      }
      return httplib::Server::HandlerResponse::Unhandled;
    });
    server.Get("/", [this](const httplib::Request&, httplib::Response& response) {
      response.set_header("Cache-Control", "no-store");
      response.set_content(strPage, "text/html; charset=utf-8");
    });
    server.Get("/events", [this](const httplib::Request& request, httplib::Response& response) {
      // This library compresses every text/* answer a client accepts compressed, and a
      // compressor holds the events back until it has enough to compress: the page would get
      // nothing until the stream ends. The request is the server's own object, made for this
      // exchange and not const where it lives; forgetting what it accepts keeps the stream plain.
      const_cast<httplib::Request&>(request).headers.erase("Accept-Encoding");
      ServeEvents(request, response);
    });
    server.Get("/health", [this](const httplib::Request&, httplib::Response& response) {
      std::string strHealth;
      {
        std::shared_lock lock(mutex);
        strHealth = strHealthJson;
      }
      response.set_header("Cache-Control", "no-store");
      response.set_content(strHealth, "application/json");
    });
    server.set_error_handler([](const httplib::Request&, httplib::Response& response) {
      if (response.body.empty())
        response.set_content(std::to_string(response.status) + "\n", "text/plain; charset=utf-8");
    });
  }
};

CWatchServer::CWatchServer(const SWatchSettings& settings, std::string strPage) : m_pImpl(std::make_unique<SImpl>()) {
  m_pImpl->settings = settings;
  m_pImpl->strPage = std::move(strPage);
  m_pImpl->Route();
}

CWatchServer::~CWatchServer() { Stop(); }

int CWatchServer::Start() {
  SImpl& impl = *m_pImpl;
  int nPort = impl.settings.nPort;
  if (nPort == 0) {
    nPort = impl.server.bind_to_any_port(impl.settings.strAddress);
    if (nPort <= 0) throw std::runtime_error("cannot listen on " + impl.settings.strAddress);
  } else if (!impl.server.bind_to_port(impl.settings.strAddress, nPort)) {
    throw std::runtime_error("cannot listen on " + impl.settings.strAddress + " port " + std::to_string(nPort) +
                             " (in use, or not an address of this machine)");
  }
  impl.bStarted = true;
  auto spEnded = std::make_shared<std::atomic<bool>>(false);
  impl.thread = std::thread([&impl, spEnded] {
    impl.server.listen_after_bind();
    spEnded->store(true);
  });
  // Returns once the server accepts, so that a Stop right after cannot overtake the start.
  while (!impl.server.is_running() && !spEnded->load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return nPort;
}

void CWatchServer::Publish(const REPORT::SReportAnalysis& source, const SHealth& health) {
  SImpl& impl = *m_pImpl;
  std::string strHealth;
  WriteHealthJson(health, [&](std::string_view sv) { strHealth += sv; });
  {
    std::unique_lock lock(impl.mutex);
    REPORT::SReportAnalysis& target = impl.analysis;
    if (impl.strHeaderJson.empty()) {
      target.header = source.header;
      target.bProfiles = false;
      REPORT::WriteHeaderJson(target, [&](std::string_view sv) { impl.strHeaderJson += sv; });
    }
    for (size_t i = target.Count(); i < source.Count(); ++i) {
      target.vecRetentionTime.push_back(source.vecRetentionTime[i]);
      target.vecMsLevel.push_back(source.vecMsLevel[i]);
      target.vecTotalIonCurrent.push_back(source.vecTotalIonCurrent[i]);
      target.vecBasePeakIntensity.push_back(source.vecBasePeakIntensity[i]);
      target.vecBasePeakMz.push_back(source.vecBasePeakMz[i]);
      target.vecPrecursorMz.push_back(source.vecPrecursorMz[i]);
      target.vecLines.push_back(source.vecLines[i]);
    }
    impl.strHealthJson = std::move(strHealth);
    ++impl.nHealthVersion;
  }
  impl.cvNews.notify_all();
}

void CWatchServer::Stop() {
  SImpl& impl = *m_pImpl;
  {
    std::unique_lock lock(impl.mutex);
    impl.bStopping = true;
  }
  impl.cvNews.notify_all();
  if (!impl.bStarted) return;
  impl.bStarted = false;
  // Each stream ends itself with its closing chunk, so that a page sees a stream that ended,
  // not a broken answer. Stopping the server first would cut the streams that have not yet
  // woken to write it. A client that takes nothing is not waited for long: the stop cuts it.
  const auto deadline = std::chrono::steady_clock::now() + STREAM_END_WAIT;
  while (impl.nStreams.load() > 0 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  impl.server.stop();
  if (impl.thread.joinable()) impl.thread.join();
}

size_t CWatchServer::StreamCount() const { return m_pImpl->nStreams.load(); }

}  // namespace ZENIT::WATCH
