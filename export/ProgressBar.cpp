/*
 * Draws a single terminal line of conversion progress from three atomic counters that converting
 * threads advance. Counter updates need no lock; drawing takes the mutex, is throttled to one
 * redraw per 100 ms except on FileDone, and stops for good once Close has run.
 */
#include "export/ProgressBar.h"

#include <algorithm>
#include <string>

namespace ZENIT::EXPORT {

namespace {

constexpr int BAR_WIDTH = 30;
constexpr auto REDRAW_INTERVAL = std::chrono::milliseconds(100);

}  // namespace

CProgressBar::CProgressBar(std::ostream& out, int64_t nFiles) : m_out(out), m_nFiles(nFiles) {}

CProgressBar::~CProgressBar() { Close(); }

void CProgressBar::AddSpectra(int64_t nSpectra) {
  m_nSpectra += nSpectra;
  Draw(false);
}

void CProgressBar::SpectraDone(int64_t nSpectra) {
  m_nSpectraDone += nSpectra;
  Draw(false);
}

void CProgressBar::FileDone() {
  ++m_nFilesDone;
  Draw(true);
}

// Example: 15 of 40 spectra give 37% and 15 * 30 / 40 = 11 '#' then 19 spaces; with no spectra
// known, the bar is empty and 0%.
std::string CProgressBar::Line(int64_t nFilesDone, int64_t nFiles, int64_t nSpectraDone, int64_t nSpectra) {
  const int64_t nPercent = nSpectra > 0 ? nSpectraDone * 100 / nSpectra : 0;
  const int64_t nFilled = nSpectra > 0 ? nSpectraDone * BAR_WIDTH / nSpectra : 0;
  std::string strLine = "[";
  strLine.append(static_cast<size_t>(nFilled), '#');
  strLine.append(static_cast<size_t>(BAR_WIDTH - nFilled), ' ');
  strLine += "] " + std::to_string(nPercent) + "%  " + std::to_string(nFilesDone) + "/" + std::to_string(nFiles) +
             " files  " + std::to_string(nSpectraDone) + "/" + std::to_string(nSpectra) + " spectra";
  return strLine;
}

void CProgressBar::Draw(bool bForce) {
  const std::lock_guard<std::mutex> lock(m_mutex);
  if (m_bClosed) return;
  const auto now = std::chrono::steady_clock::now();
  if (!bForce && now - m_lastDraw < REDRAW_INTERVAL) return;
  m_lastDraw = now;
  // A spectrum count may be reported done before another file's count arrives; never show more
  // than all.
  const int64_t nSpectra = m_nSpectra.load();
  const std::string strLine = Line(m_nFilesDone.load(), m_nFiles, std::min(m_nSpectraDone.load(), nSpectra), nSpectra);
  m_out << '\r' << strLine;
  // Overwriting with spaces removes the tail of a longer earlier line, since '\r' only moves the
  // cursor.
  if (strLine.size() < m_nLastWidth) m_out << std::string(m_nLastWidth - strLine.size(), ' ');
  m_out.flush();
  m_nLastWidth = strLine.size();
}

void CProgressBar::Close() {
  const std::lock_guard<std::mutex> lock(m_mutex);
  if (m_bClosed) return;
  m_bClosed = true;
  // Nothing was drawn, so there is nothing to clear.
  if (m_nLastWidth == 0) return;
  m_out << '\r' << std::string(m_nLastWidth, ' ') << '\r';
  m_out.flush();
}

}  // namespace ZENIT::EXPORT
