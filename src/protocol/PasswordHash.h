#pragma once

#include <QByteArray>
#include <QString>

// MD5 of the text's characters taken as single bytes.
QByteArray Md5Digest(const QString& text);

// The eight-character form of a password that the devices expect instead of the password.
QString PasswordHash(const QString& text);
