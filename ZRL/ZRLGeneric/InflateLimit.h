#pragma once

// Inflating with a bound on the output. The stored size of a deflated buffer says nothing about
// its inflated size (a few KB of deflated zeros claim gigabytes), so readers of untrusted data
// name the most they will accept.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace ZENIT::ZRL::GENERIC {

class CBinary;

// CBinary::Uncompress that fails, as for a broken stream (target a copy of source, false), once
// the output would pass nMaxSize bytes; the output grows only as far as the limit.
bool UncompressAtMost(const CBinary& source, CBinary& target, size_t nMaxSize);

// What inflating a deflated buffer would give, found without keeping the output.
enum class EInflateCheck {
  Complete,  // a whole stream that inflates to at most the allowed size
  Broken,    // not a stream, or one that ends early
  TooLarge,  // a stream whose output passes the allowed size
};

// Runs inflate over the stored bytes through one fixed scratch window and discards the output,
// so that checking a block costs the same memory whatever it claims to inflate to. Accepts what
// CBinary::Uncompress with the same nMaxSize accepts: bytes after the stream end are ignored.
// nInflated receives the bytes produced (up to the point of failure).
EInflateCheck CheckInflate(const uint8_t* pStored, size_t nStored, size_t nMaxSize, size_t& nInflated);

// The same verdict, faster for a check of many blocks: a stream is first inflated whole, in one
// pass of the codec linked in (libdeflate's is much faster than zlib's stream), into vecScratch,
// which the caller keeps from block to block and which grows to 1 MiB, never more; only a stream
// that does not fit there, or fails, goes through the window above.
EInflateCheck CheckInflate(const uint8_t* pStored, size_t nStored, size_t nMaxSize, size_t& nInflated,
                           std::vector<uint8_t>& vecScratch);

}  // namespace ZENIT::ZRL::GENERIC
