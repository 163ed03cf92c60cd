#pragma once

namespace ZENIT::VNK {

// Base of every finder result. Holds nothing; it lets results be passed and owned through one
// type. Copyable so that derived results keep their value semantics.
class CResult {
 public:
  virtual ~CResult() = default;

 protected:
  CResult() = default;
  CResult(const CResult&) = default;
  CResult& operator=(const CResult&) = default;
  CResult(CResult&&) = default;
  CResult& operator=(CResult&&) = default;
};

}  // namespace ZENIT::VNK
