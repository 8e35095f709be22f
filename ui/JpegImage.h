#pragma once
// JPEG pictures of the window, decoded with libjpeg.

#include <QByteArray>
#include <QImage>
#include <QString>

// The picture, or a null image when the bytes are no JPEG libjpeg can read; `error`
// (when given) then holds libjpeg's own message.
QImage DecodeJpeg(const QByteArray& bytes, QString* error = nullptr);
