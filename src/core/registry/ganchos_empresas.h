#pragma once

// Calls from the company list and the company selection into modules of
// higher layers (media catalogue, stock files, field visibility) and into the
// window (value boxes, spreadsheet preview). Each defaults to doing nothing
// and succeeding; LigaModulos (session/ligacoes.h) wires the module hooks,
// the main window the two window hooks.

#include <QString>
#include <QStringList>

#include <functional>

namespace quorvel {

struct GanchosEmpresas
{
    // Refresh the media catalogue's view of the company after a line of the
    // company list was clicked; `localizada` is false when the line's record
    // was not found (the view is then marked "not located").
    std::function<void(bool localizada)> atualizaCatalogoMidias;

    // Save the current stock file; called before another company is
    // selected while the stock table's change counter is above 0.
    std::function<void()> gravaEstoque;

    // Read the declaration parameters back from the selected company's ".xml"
    // document (media catalogue).
    std::function<void()> recuperaParametrosXml;

    // Load the stock file `caminhoCsv` into the stock table. Returns false
    // with `erro` set when it could not be loaded. Default: true, nothing
    // loaded.
    std::function<bool(const QString &caminhoCsv, QString &erro)> carregaEstoque;

    // Clear the spreadsheet preview grid.
    std::function<void()> limpaPreviaPlanilha;

    // Set the visible stock fields of the selected purpose code, showing its
    // own messages; false when they could not be set. Default: true.
    std::function<bool(const QString &finaModa)> defineCamposVisiveis;

    // Create the direct-entry value boxes; false when that failed.
    // Default: true.
    std::function<bool()> criaCaixasValores;
};

} // namespace quorvel
