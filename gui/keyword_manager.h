// Keyword Manager (145): the project's keyword list in fifteen fields of
// at most 50 characters and an additional one of at most 160, with Clear.
// OK stores the list through app/keyword_form.h; Cancel leaves it.
#pragma once

#include <QDialog>
#include <array>

#include "app/keyword_form.h"

class QLineEdit;

namespace gui {

enum KeywordManagerId : int {
    kKeywordManager = 145,
    kFirstKeywordField = 1277,  // to 1291, numbered 1 to 15 across the rows
    kAdditionalKeywords = 1493,
    kClearKeywords = 1040,
};

class KeywordManager : public QDialog {
    Q_OBJECT

  public:
    explicit KeywordManager(QWidget* owner);

    void accept() override;
    void clear();

  private:
    std::array<QLineEdit*, app::kKeywordFields> fields_{};
    QLineEdit* additional_ = nullptr;
};

// Opens the Keyword Manager modally over the owner; true after OK.
bool manage_keywords(QWidget* owner);

}  // namespace gui
