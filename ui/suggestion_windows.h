// The suggestion box: the browse of the suggestions kept for the maker and
// the form that writes, changes or removes one.
#pragma once

#include "ui/browse_frame.h"
#include "ui/form_frame.h"

#include <functional>
#include <string>
#include <string_view>

namespace ui {

// The telephone text of a dialling code and a number of up to seven digits:
// "(011) 123-4567", "1-2345", "1234"; blank without a number.
std::string suggestionTelephone(std::string_view code, std::string_view number);

const BrowseDeclaration& suggestionBrowse();
const FormDeclaration& suggestionForm();

// The form's "&Print": prints the suggestion in the buffer (set at start-up;
// without it the button does nothing).
void setSuggestionPrinter(std::function<void()> print);

void CallSuggestions();
void Suggestions();

}  // namespace ui
