// The program's settings, kept by the desktop in the user's config folder
// under an organisation's and a program's name: switches of the options
// panel and the places of windows, from one run to the next.
#pragma once

#include <string>
#include <vector>

class TWindow;

class TSettings {
  public:
    TSettings(std::string organization, std::string program);

    // The switch under key ("Options/showRecordCounts"), or fallback when
    // none was stored.
    bool flag(const char* key, bool fallback) const;
    void setFlag(const char* key, bool value);

    // The texts (UTF-8) under key, in the order they were stored; none when
    // none were stored.
    std::vector<std::string> texts(const char* key) const;
    void setTexts(const char* key, const std::vector<std::string>& texts);

    // The place and size of a window that exists, stored under key.
    void savePlace(const TWindow& window, const char* key);
    // Puts the window where savePlace left it; nothing happens when no place
    // was stored.
    void restorePlace(TWindow& window, const char* key) const;

  private:
    std::string organization_;
    std::string program_;
};
