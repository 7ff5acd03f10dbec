#pragma once

#include <QString>

// A saved log is meant to be passed on, so the environment it reports never
// carries credentials. One entry "name=value" comes back with every secret
// part of it replaced by "******":
// - the whole value of a name that suggests a secret (TOKEN, PASSWORD, KEY...);
// - the password of any address with user information
//   ("mysql://root:******@host/db");
// - the value of a secret-named parameter ("password=******", "sig=******");
// - any run that looks like a key: 32 or more hexadecimal digits, or 24 or
//   more base64 characters that mix capitals, small letters and digits the
//   way random text does;
// - the whole value of a name containing URL, DSN, WEBHOOK or PROXY when the
//   address carries a token or a key (a webhook's path is its credential).
QString MaskedEnvironmentEntry(const QString& entry);
