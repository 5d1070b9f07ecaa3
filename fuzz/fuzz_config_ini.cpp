// CONFIG.ini: every key the program reads, then one write and its read-back
// (the writer keeps whatever else the file holds).

#include "apoio_fuzz.h"

#include "base/config_ini.h"

QUORVEL_FUZZ_INICIALIZA()

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *dados, size_t tamanho)
{
    using namespace quorvel;
    // Each input overwrites CONFIG.ini in the shared fuzz folder, so no run sees the previous
    // run's file.
    const QString caminho = fuzz::arquivo(QStringLiteral("CONFIG.ini"), dados, tamanho);
    const Pastas pastas(fuzz::pasta() + QLatin1Char('/'));
    ConfigIni config(caminho, pastas);

    // The getters are called only to exercise their parsing; their results are ignored, and any
    // crash or sanitizer report is the finding.
    config.PathMOX();
    config.PathImpCSV();
    config.PathUsuarios();
    config.PosListEmp();
    config.Selecionada();
    config.DataTabNCM();
    config.DataProcessamento();
    config.DirDescomp();
    config.CamposEstruturais();
    config.DescTitulo();
    config.UsuarioMaster();
    config.UsuariosEquipe();
    config.PrefixoEquipe();
    config.UsuarioTeste();
    config.EmailSuporte();
    config.leBooleano(QStringLiteral("bool"), QStringLiteral("x"), true);
    config.existeChave(QStringLiteral("Online"), QStringLiteral("Site"));

    // Whatever the file held, writing Selecionada must succeed and reading it back must give
    // exactly the value written.
    const QString valor = QStringLiteral("0012345678901");
    fuzz::exige(config.gravaSelecionada(valor).ok, "a gravação de Selecionada falhou");
    fuzz::exige(config.Selecionada() == valor, "Selecionada não foi lida de volta");
    return 0;
}
