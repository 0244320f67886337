#pragma once
// A contact with every field of a vCard filled, Czech letters in code page
// 1250.
#include "encoding/code_page_1250.h"
#include "storage/contact.h"

namespace kavlor::testing {

inline Contact FullContact() {
  Contact c;
  c.Rev = "20021015T090000";
  c.Category = "VIP";
  c.Name = Utf8ToCp1250("Šťastný;Jiří");
  c.Address = Utf8ToCp1250(";;Hlavní 12;Brno;;60200;Česká republika");
  c.Company = Utf8ToCp1250("Žluťoučký kůň s.r.o.");
  c.TelHome = "+420000000002";
  c.TelWork = "+420000000003";
  c.TelCell = "+420000000001";
  c.TelFax = "+420000000004";
  c.Email = "jiri@example.cz";
  c.Url = "http://example.cz/";
  c.Birthday = "19800512";
  return c;
}

}  // namespace kavlor::testing
