#pragma once
// Failures of the XML layer, each carrying the message the user reads.

#include "platform/base/Exception.h"

// XML that is not well-formed, in whatever way.
TARVIS_DECLARE_EXCEPTION(EParserException, Exception);
// A document type declaration that names an external subset, which this parser never loads.
TARVIS_DECLARE_EXCEPTION(EParserExternal_Subset_Not_Found_Err, EParserException);

// Misuse of the document tree.
TARVIS_DECLARE_EXCEPTION(EdomException, Exception);
TARVIS_DECLARE_EXCEPTION(ENot_Found_Err, EdomException);
TARVIS_DECLARE_EXCEPTION(ENot_Supported_Err, EdomException);
TARVIS_DECLARE_EXCEPTION(EWrong_Document_Err, EdomException);

inline constexpr const char* SParserError = "Parser error.";
inline constexpr const char* SExternalSubsetNotFound = "External_Subset_Not_Found_Err";
inline constexpr const char* SNotFoundErr = "Document not found error.";
inline constexpr const char* SNotSupportedErr = "Not supported error.";
inline constexpr const char* SWrongDocumentErr = "Wrong document error.";
