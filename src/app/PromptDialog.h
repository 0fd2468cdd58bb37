#pragma once
// The modal text prompt the application asks for a URL or another short text
// with (window description PPob_PromptDialog): the prompt ('INPU', 1), the
// explanation ('INPU', 3) and the field ('INPU', 2) holding the default text,
// with OK ('ok  ') and Cancel ('not!').

#include "CFBase.h"
#include "PaneTypes.h"

class LCommander;

inline constexpr OSType kPromptSignature = FOUR_CHAR_CODE("INPU");
inline constexpr MessageT msg_PromptOK = FOUR_CHAR_CODE("ok  ");
inline constexpr MessageT msg_PromptCancel = FOUR_CHAR_CODE("not!");

// The text entered as a new CFString the caller releases; null when the user
// cancels or the prompt cannot be shown or answered. The default text and the
// explanation may be null.
CFStringRef RunPromptDialog(CFStringRef inPrompt, CFStringRef inDefaultText, CFStringRef inExplanation,
                            LCommander* inSuper = nullptr);
