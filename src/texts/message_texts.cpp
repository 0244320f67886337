#include "texts/message_texts.h"

#include <map>

#include "storage/code_page_1250.h"

namespace kavlor {

// Provisional: the texts the link needs; the full table replaces this file.
Text MessageText(int number) {
  static const std::map<int, Text> texts = [] {
    std::map<int, Text> t;
    auto add = [&](int n, const char* utf8) { t[n] = Utf8ToCp1250(utf8); };
    add(1, "Modem nebyl nalezen");
    add(2, "Timeout");
    add(3, "Málo místa pro příjem dat");
    add(4, "Chyba při provádění příkazu");
    add(37, "Chyba");
    add(96, "Připojeno");
    add(97, "Odpojeno");
    add(98, "Upozornění");
    add(211, "Port není k dispozici");
    add(212, "Port používá jiný program");
    add(213, "Port je již otevřen");
    return t;
  }();
  auto it = texts.find(number);
  return it == texts.end() ? Text() : it->second;
}

}  // namespace kavlor
