// SPDX-License-Identifier: MIT
#include "res/StringTable.h"

#include "logstore/LogFile.h"

#include <QHash>

#include <cstring>

namespace StringTable {

namespace {

// Keeps the program's texts in one hash keyed by number and turns codes and paths from the file
// layer into something to show. Load does the lookup. Reason and SourceName go through it for the
// cases with a text of their own and otherwise use the system's or CLogFile's words.
// StreamEndTextId gives a number instead of a text, to be looked up with Load. The hash is built
// on first use and is const from then on.
const QHash<int, QString>& Table()
{
    // Texts 103, 106 and 107 are also the parts of the entry rule built by DefaultEntryRule, so
    // translating them changes how logs are read. Numbers 109 to 131 have no name in the Id enum
    // and can only be asked for by number. QString::arg replaces %1 but leaves a % without a digit
    // alone, so text 135 with 40 becomes "Chargement : 40 %".
    static const QHash<int, QString> table = {
        {101, QStringLiteral("À pr&opos de Tarnwell...")},
        {102, QStringLiteral("Impossible d'ouvrir le fichier")},
        {103, QStringLiteral("XXXX-XX-XX")},
        {104, QStringLiteral("Fichier au mauvais format")},
        {105, QStringLiteral("Erreur")},
        {106, QStringLiteral("=== Log opened UTC")},
        {107, QStringLiteral("=== Log closed.")},
        {108, QStringLiteral("Fichier réinitialisé.\n Voulez-vous le recharger ?")},
        {109, QStringLiteral("Sélectionner la première entrée du log")},
        {110, QStringLiteral("Ouvrir un fichier log")},
        {111, QStringLiteral("Sélectionner la dernière entrée du log (active aussi  le déroulé temps réel)")},
        {112, QStringLiteral("Rechercher l'entrée précédente contenant le texte saisi à partir de la sélection courante")},
        {113, QStringLiteral("Rechercher le texte saisi en remontant le log à partir de la sélection courante")},
        {114, QStringLiteral("Rechercher l'entrée suivante contenant le texte saisi à partir de la sélection courante")},
        {115, QStringLiteral("Rechercher le texte saisi en descendant le log à partir de la sélection courante")},
        {116, QStringLiteral("Afficher la sélection courante")},
        {117, QStringLiteral("Saisir le texte de recherche/filtage (Sélection du texte possible dans le log directement également)")},
        {118, QStringLiteral("Saisir la position du premier caractère pour la recherche/filtrage sur la première ligne des entrées du log")},
        {119, QStringLiteral("Activer la recherche/filtrage débutant à une position donnée sur la première ligne des entrées du log")},
        {120, QStringLiteral("Activer le filtrage à partir des informations saisies")},
        {121, QStringLiteral("Visualiser les informations relatives au filtrage en cours")},
        {122, QStringLiteral("Supprimer le filtrage en cours")},
        {123, QStringLiteral("Recharger les informations de recherche/filtrage sauvegardées")},
        {124, QStringLiteral("Sauvegarder les informations saisies de recherche/filtrage")},
        {125, QStringLiteral("Sélectionner la première entrée marquée du log")},
        {126, QStringLiteral("Sélectionner la dernière entrée marquée du log")},
        {127, QStringLiteral("Rechercher l'entrée marquée précédente à partir de la sélection courante")},
        {128, QStringLiteral("Rechercher l'entrée marquée suivante à partir de la sélection courante")},
        {129, QStringLiteral("Supprimer toutes les marques existantes")},
        {130, QStringLiteral("Afficher l'entrée relative au marqueur de début")},
        {131, QStringLiteral("Supprimer le marqueur de début")},
        {132, QStringLiteral("Fichier trop grand : plus de 2 147 483 647 lignes")},
        {133, QStringLiteral("Fichier modifié pendant sa lecture")},
        {134, QStringLiteral("Ce texte va au-delà de la colonne %1, la dernière que Tarnwell peut afficher : il n'est pas sélectionné.")},
        {135, QStringLiteral("Chargement : %1 %")},
        {136, QStringLiteral("Recherche : %1 %")},
        {137, QStringLiteral("Copier")},
        {138, QStringLiteral("Copier l'entrée")},
        {139, QStringLiteral("Suivi arrêté — %1 nouvelle ligne")},
        {140, QStringLiteral("Suivi arrêté — %1 nouvelles lignes")},
        {141, QStringLiteral("Ce n'est pas un fichier ordinaire")},
        {142, QStringLiteral("entrée standard")},
        {143, QStringLiteral("Fin de l'entrée : suivi terminé")},
        {144, QStringLiteral("Impossible de lire la suite du fichier")},
        {145, QStringLiteral("Archive compressée tronquée ou corrompue : la suite est perdue")},
        {146, QStringLiteral("Impossible de garder une copie de l'entrée")},
    };
    return table;
}

} // namespace

QString Load(int id)
{
    // value() returns a null QString for an absent number and adds nothing to the hash.
    return Table().value(id);
}

QString Reason(int nError)
{
    if (nError == 0)
        return {};
    // Tested before strerror, which would otherwise be asked to describe a condition that has its
    // own text in the table.
    if (nError == CLogFile::kNotRegularFile)
        return Load(IDS_NOT_REGULAR_FILE);
    // strerror answers in the locale's encoding, hence fromLocal8Bit. The copy into a QString also
    // matters because a later strerror call may overwrite its buffer.
    return QString::fromLocal8Bit(std::strerror(nError));
}

int StreamEndTextId(CByteSource::EEnd reason)
{
    // Without a default label, compilers can warn about an EEnd value that has no case here.
    switch (reason) {
    case CByteSource::EEnd::ReadFailed:
        return IDS_READ_FAILED;
    case CByteSource::EEnd::CorruptArchive:
        return IDS_CORRUPT_ARCHIVE;
    case CByteSource::EEnd::SpoolFailed:
        return IDS_SPOOL_FAILED;
    case CByteSource::EEnd::Input:
        break;
    }
    // No text has the number 0, so a caller that passes it to Load gets an empty string.
    return 0;
}

QString SourceName(const QString& strPath)
{
    return strPath == CByteSource::StandardInputName() ? Load(IDS_STANDARD_INPUT) : CLogFile::DisplayName(strPath);
}

} // namespace StringTable
