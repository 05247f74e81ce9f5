// The texts a run writes, as UTF-8 bytes, for comparing whole outputs.
#pragma once

#include <string>

namespace portpoll {

inline const std::string kNotFound = "USB-IO2が見つかりません\n";
inline const std::string kTooMany = "4個以上の指定はサポートしていません";

inline std::string Count(int n) {
  return "USB-IO2の接続数 " + std::to_string(n) + "個\n";
}

inline std::string Failed(int slot) {
  return "USB-IO2(" + std::to_string(slot) + ")と通信中にエラーが発生しました\n";
}

}  // namespace portpoll
