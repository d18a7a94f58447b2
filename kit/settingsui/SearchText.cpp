/*
 * contains() folds both texts on every call. NFD decomposition splits "é" into "e" plus a
 * combining accent, the non-spacing marks are dropped, and case folding is applied last.
 * effectiveQuery trims only tabs and Unicode space separators from both ends.
 */
#include "kit/settingsui/SearchText.h"

namespace orvane::kit::SearchText {

namespace {

// Without case and without combining marks: "Ёлка" and "елка" fold alike.
QString folded(const QString& text)
{
    const QString decomposed = text.normalized(QString::NormalizationForm_D);
    QString out;
    out.reserve(decomposed.size());
    for (const QChar c : decomposed)
        if (c.category() != QChar::Mark_NonSpacing)
            out.append(c);
    return out.toCaseFolded();
}

bool isTrimmed(QChar c)
{
    // A line feed is neither a tab nor Separator_Space, so line breaks survive trimming.
    return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space;
}

} // namespace

bool contains(const QString& text, const QString& query)
{
    return folded(text).contains(folded(query));
}

QString effectiveQuery(const QString& typed)
{
    // An input made only of spaces ends with start equal to end and yields an empty string.
    qsizetype start = 0;
    qsizetype end = typed.size();
    while (start < end && isTrimmed(typed.at(start)))
        ++start;
    while (end > start && isTrimmed(typed.at(end - 1)))
        --end;
    return typed.mid(start, end - start);
}

} // namespace orvane::kit::SearchText
