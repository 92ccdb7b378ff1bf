// The four settings of the site that only the home page uses, with their defaults named here once.
#pragma once

#include <string>

namespace orvandex {

struct HomePageSettings {
  // The web page of the catalog program AMC, and the visible text of that link.
  std::u16string catalog_site_url = u"http://amc.example.org/";
  std::u16string catalog_site_label = u"amc.example.org/";
  // The web site of the Xvid codec project.
  std::u16string xvid_site_url = u"https://www.xvid.com/";
  // The site author's contact address, spelled out in words (the page makes no link of it).
  std::u16string contact_address_text = u"dorvetta собака example точка org";
};

}  // namespace orvandex
