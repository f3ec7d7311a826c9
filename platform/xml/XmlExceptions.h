#pragma once
// Failures of the XML layer, each carrying the message the user reads.

#include "platform/base/Exception.h"

// XML that is not well-formed, in whatever way.
TARVIS_DECLARE_EXCEPTION(EParserException, Exception);

// Misuse of the document tree.
TARVIS_DECLARE_EXCEPTION(EdomException, Exception);
TARVIS_DECLARE_EXCEPTION(ENot_Found_Err, EdomException);
TARVIS_DECLARE_EXCEPTION(ENot_Supported_Err, EdomException);
TARVIS_DECLARE_EXCEPTION(EWrong_Document_Err, EdomException);

inline constexpr const char* SParserError = "Parser error.";
inline constexpr const char* SNotFoundErr = "Document not found error.";
inline constexpr const char* SNotSupportedErr = "Not supported error.";
inline constexpr const char* SWrongDocumentErr = "Wrong document error.";
