/*
 * Tests composing NCM rows from nomenclature entries and the full table update. ComporTabelaNcm
 * merges entries into a LinhasNcm: each 8-digit code becomes a row whose description joins its
 * ancestors' texts, and new, updated and discarded rows are counted. The helpers
 * DescricaoDaEntradaNcm, CodigoDaEntradaNcm and FormataMilharNcm are checked alone.
 * AtualizaTabelaNcm_SISCOMEX runs inside Ambiente, whose callbacks copy a fixture as the download,
 * save and load text tables, and record stored dates and screen locks, while a scripted
 * interaction answers its questions. Each test checks the outcome, the messages and the files left
 * on disk.
 */
#include "base/interacao.h"
#include "gtest_qt.h"
#include "ncm_teste.h"
#include "pasta_temporaria.h"
#include "tables/atualiza_ncm.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <map>

using namespace quorvel;
using namespace quorvel::teste;

namespace {

// Maps each code to its description so comparisons ignore row order. A duplicate code keeps the
// last description, and cest and fem are not compared.
std::map<QString, QString> porCodigo(const LinhasNcm &tabela)
{
    std::map<QString, QString> r;
    for (const auto &l : tabela)
        r[l.codigo] = l.descricao;
    return r;
}

// Entries keep their raw codes, dots and spaces included, so the composer's own code normalisation
// is exercised.
std::vector<EntradaNomenclatura> entradas(std::initializer_list<std::pair<QString, QString>> pares)
{
    std::vector<EntradaNomenclatura> r;
    for (const auto &p : pares)
        r.push_back({p.first, p.second});
    return r;
}

// The composed table of the fixture nomenclature, from an empty table.
LinhasNcm esperadoPequena()
{
    // Parts are joined with '/'. A trailing '/' marks rows whose own text was left out, and
    // 84713012 has no ancestor in the fixture, so it holds only its own text.
    return linhas({
        {"01012100", "Animais vivos./Cavalos, asininos e muares, vivos./Cavalos:/Reprodutores de raça pura"},
        {"01012900", "Animais vivos./Cavalos, asininos e muares, vivos./Cavalos:/Outros"},
        {"01013010", "Animais vivos./Cavalos, asininos e muares, vivos./Asininos/Para reprodução"},
        {"01051110", "Animais vivos./Aves da espécie Gallus domesticus, patos, gansos, perus, peruas e "
                     "galinhas-d'angola (pintadas), vivos./De peso não superior a 185 g:/De linhas puras ou "
                     "híbridas, para reprodução/"},
        {"01061200", "Animais vivos./Outros animais vivos./Mamíferos:/"},
        {"03028934", "Peixes e crustáceos./Peixes frescos ou refrigerados, exceto os filés de peixes e outra "
                     "carne de peixes da posição 03.04./Traíra (Hoplias malabaricus & H. cf. lacerdae) <água doce>"},
        {"22030000", "Bebidas, líquidos alcoólicos e vinagres./Cervejas de malte."},
        {"28211011", "Produtos químicos inorgânicos./Óxidos e hidróxidos de ferro, expressos em Fe2O3./Com um "
                     "teor de Fe2O3 igual ou superior a 85 %, em peso"},
        {"70023200", "Vidro e suas obras./Vidro em esferas, barras, varetas ou tubos, não trabalhado./De vidro "
                     "com dilatação de 5 x 10-6 por Kelvin"},
        {"84713012", "De peso inferior a 3,5 kg, com tela de 140 cm2"},
    });
}

std::vector<EntradaNomenclatura> entradasPequena()
{
    Nomenclatura n;
    // An unreadable fixture yields an empty list, so dependent tests fail on their counts rather
    // than crash.
    if (!LeArquivoNomenclaturaJson(nomenclaturaPequena(), n))
        return {};
    return n.entradas;
}

} // namespace

TEST(ComporTabelaNcm, NomenclaturaPequenaDeTabelaVazia)
{
    LinhasNcm tabela;
    ContadoresNcm c;
    ASSERT_TRUE(ComporTabelaNcm(tabela, entradasPequena(), c));
    OrdenaTabelaNcm(tabela);
    EXPECT_EQ(porCodigo(tabela), porCodigo(esperadoPequena()));
    EXPECT_EQ(tabela.size(), 10u);
    // The ten 8-digit codes are new, and the 18 other entries, being ancestors, are only counted
    // as discarded.
    EXPECT_EQ(c.novos, 10);
    EXPECT_EQ(c.atualizados, 0);
    EXPECT_EQ(c.descartados, 18);
    // Strictly increasing codes after OrdenaTabelaNcm also show that no code appears twice.
    for (size_t i = 1; i < tabela.size(); ++i)
        EXPECT_LT(tabela[i - 1].codigo, tabela[i].codigo);
}

TEST(ComporTabelaNcm, RegrasDaDescricaoComposta)
{
    // Two 200-character texts push the composed description past TamanhoDescricaoNcm in the last
    // two cases.
    const QString c200(200, QLatin1Char('C'));
    const QString h200(200, QLatin1Char('H'));
    struct Caso
    {
        const char *nome;
        std::vector<EntradaNomenclatura> lista;
        QString codigo;
        QString esperado;
    };
    // Nine-letter own text after a nine-letter ancestor is dropped while eight letters (8/9, about
    // 89 %) is kept. In the first long case 200 C + '/' + 88 H + '...' + '/' + 'Própria' is 300
    // characters, and in the second the own text repeats the ancestor, so only 200 + 1 + 99 = 300
    // remain after the cut.
    const Caso casos[] = {
        {"própria com 90 % do texto não entra",
         entradas({{"90", "AAAAAAAAA"}, {"9001.00.00", "Bbbbbbbbb"}}), "90010000", "AAAAAAAAA/"},
        {"própria abaixo de 90 % entra",
         entradas({{"90", "AAAAAAAAA"}, {"9001.00.00", "Bbbbbbbb"}}), "90010000", "AAAAAAAAA/Bbbbbbbb"},
        {"própria já contida no texto",
         entradas({{"22", "Cervejas de malte e outras."}, {"2203.00.00", "Cervejas de malte"}}), "22030000",
         "Cervejas de malte e outras./"},
        {"ancestral repetido entra uma vez",
         entradas({{"85", "Máquinas."}, {"85.17", "Máquinas."}, {"8517.13.00", "Fones"}}), "85171300",
         "Máquinas./Fones"},
        {"prefixo de 7 dígitos",
         entradas({{"39", "Plásticos."}, {"3901.10.9", "Outros polietilenos"}, {"3901.10.91", "Em pó"}}),
         "39011091", "Plásticos./Outros polietilenos/Em pó"},
        {"sem ancestral mantém a própria", entradas({{"8471.30.12", "-- De peso inferior"}}), "84713012",
         "De peso inferior"},
        {"traços de nível saem, traços internos ficam",
         entradas({{"01", "Animais vivos."}, {"0101.2", "- Cavalos:"}, {"0101.21.00", "-- Galinhas-d'angola"}}),
         "01012100", "Animais vivos./Cavalos:/Galinhas-d'angola"},
        {"descrição da entrada cortada em 250",
         entradas({{"8471.30.12", QString(260, QLatin1Char('X'))}}), "84713012", QString(250, QLatin1Char('X'))},
        {"longa demais: a própria fica inteira",
         entradas({{"50", c200}, {"50.01", h200}, {"5001.00.00", "Própria"}}), "50010000",
         c200 + "/" + QString(88, QLatin1Char('H')) + ".../Própria"},
        {"longa demais sem a própria: corte no tamanho do campo",
         entradas({{"50", c200}, {"50.01", h200}, {"5001.00.00", h200}}), "50010000",
         c200 + "/" + QString(99, QLatin1Char('H'))},
    };
    for (const auto &c : casos) {
        LinhasNcm tabela;
        ContadoresNcm cont;
        ASSERT_TRUE(ComporTabelaNcm(tabela, c.lista, cont)) << c.nome;
        const auto m = porCodigo(tabela);
        ASSERT_EQ(m.count(c.codigo), 1u) << c.nome;
        EXPECT_EQ(m.at(c.codigo), c.esperado) << c.nome;
        // Composed descriptions must never exceed the field length, whatever the ancestors hold.
        EXPECT_LE(m.at(c.codigo).size(), TamanhoDescricaoNcm) << c.nome;
        // Each case yields one row, so ancestor codes of 2, 4, 5 or 7 digits are not stored as
        // rows.
        EXPECT_EQ(tabela.size(), 1u) << c.nome;
    }
}

TEST(ComporTabelaNcm, CodigosVaziosOuLongosSaoIgnorados)
{
    LinhasNcm tabela = linhas({{"01012100", "antiga"}});
    ContadoresNcm c;
    // Codes that are empty once dots and spaces go, or longer than eight digits, are skipped
    // without being counted, and the existing row stays untouched.
    ASSERT_TRUE(ComporTabelaNcm(tabela, entradas({{"", "sem código"}, {" . ", "só ponto"},
                                                  {"0101.21.00.9", "longo"}}),
                                c));
    EXPECT_EQ(porCodigo(tabela), porCodigo(linhas({{"01012100", "antiga"}})));
    EXPECT_EQ(c.novos + c.atualizados + c.descartados, 0);
}

TEST(ComporTabelaNcm, ContadoresSobreTabelaExistente)
{
    const LinhasNcm esperado = esperadoPequena();
    // Both short codes leave the table, but only 99 adds to the discarded count, which gives the
    // 19 below.
    LinhasNcm tabela = linhas({
        {"01012900", "descrição antiga"},
        {"99", "capítulo que sobrou"},
        {"0101", "cabeçalho que sobrou"},
    });
    tabela.push_back(esperado[0]);  // 01012100, already as composed
    ContadoresNcm c;
    ASSERT_TRUE(ComporTabelaNcm(tabela, entradasPequena(), c));
    EXPECT_EQ(porCodigo(tabela), porCodigo(esperado));
    // 10 fixture rows minus 01012900 (updated) and 01012100 (already equal) leaves 8 new.
    EXPECT_EQ(c.novos, 8);
    EXPECT_EQ(c.atualizados, 1);    // 01012900 changed, 01012100 did not
    EXPECT_EQ(c.descartados, 19);   // 18 ancestors of the list plus "99"
}

TEST(ComporTabelaNcm, LimiteDeEntradasPorAtualizacao)
{
    std::vector<EntradaNomenclatura> lista;
    // Codes run upward from 10000000, five past the limit; the table stops at
    // MaximoEntradasNomenclatura rows and counts only those as new.
    for (int i = 0; i < MaximoEntradasNomenclatura + 5; ++i)
        lista.push_back({QStringLiteral("%1").arg(10000000 + i), QStringLiteral("Item %1").arg(i)});
    LinhasNcm tabela;
    ContadoresNcm c;
    ASSERT_TRUE(ComporTabelaNcm(tabela, lista, c));
    EXPECT_EQ(tabela.size(), static_cast<size_t>(MaximoEntradasNomenclatura));
    EXPECT_EQ(c.novos, MaximoEntradasNomenclatura);
}

TEST(DescricaoDaEntradaNcm, MarcasDeNivelECorte)
{
    // A leading run of dashes followed by a space is a level mark and is removed together with
    // surrounding spaces, while a dash joined to text stays. For the last case 249 a's + " b" is
    // 251 characters: cutting at 250 leaves a trailing space, and trimming leaves 249.
    const std::pair<QString, QString> casos[] = {
        {"- Cavalos:", "Cavalos:"},
        {"-- Outros", "Outros"},
        {"--- Outros", "Outros"},
        {"  -- Outros  ", "Outros"},
        {"-5 °C", "-5 °C"},
        {"Ácido D- ou DL-pantotênico", "Ácido D- ou DL-pantotênico"},
        {"-", ""},
        {QString(249, QLatin1Char('a')) + " b", QString(249, QLatin1Char('a'))},
    };
    for (const auto &c : casos)
        EXPECT_EQ(DescricaoDaEntradaNcm(c.first), c.second) << c.first.toStdString();
    // Dots and surrounding spaces are removed from the code.
    EXPECT_EQ(CodigoDaEntradaNcm(" 0101.21.00 "), QStringLiteral("01012100"));
    // Groups of three digits are separated with dots, and values below 1000 get no separator.
    EXPECT_EQ(FormataMilharNcm(0), QStringLiteral("0"));
    EXPECT_EQ(FormataMilharNcm(999), QStringLiteral("999"));
    EXPECT_EQ(FormataMilharNcm(10507), QStringLiteral("10.507"));
    EXPECT_EQ(FormataMilharNcm(1234567), QStringLiteral("1.234.567"));
}

// ---------------------------------------------------------------------------
// The federal update with its files.

namespace {

// Exact texts the update must show; a change in its wording must be copied here.
const QString kConfirma = QStringLiteral(
    "Este procedimento se faz como antecipação à atualização da tabela de NCM aqui utilizada, a partir de "
    "arquivos disponibilizado pela Receita Federal do Brasil pelo portal único SISCOMEX.\n\n"
    "O processo de atualização pode demorar por aproximadamente 7 minutos.\n\n"
    "Deseja prosseguir com esta atualização?");
const QString kCancelado = QStringLiteral("O processo de atualização da tabela NCM foi cancelado!");
const QString kAviso = QStringLiteral(
    "Os controles da tela ficam desabilitados até o término do processo de atualização da Tabela NCM ou seu "
    "cancelamento via ESCape");

// Escape pressed once, at the n-th poll.
class InteracaoComEscape : public InteracaoRoteirizada
{
public:
    // The poll count starts at 1, so naConsulta 0 never matches and Escape is never pressed.
    explicit InteracaoComEscape(int naConsulta) : m_naConsulta(naConsulta) {}
    // Every poll is counted, so consultas() tells how often the update checked for cancellation.
    bool cancelamentoPedido() override { return ++m_consultas == m_naConsulta; }
    int consultas() const { return m_consultas; }

private:
    int m_naConsulta;
    int m_consultas = 0;
};

// Plain QFile writing leaves whatever bytes were written on disk, unlike QSaveFile.
bool escreveBruto(const QString &caminho, const QByteArray &conteudo)
{
    QFile f(caminho);
    return f.open(QIODevice::WriteOnly) && f.write(conteudo) == conteudo.size();
}

// Pequena copies the fixture, Vazia writes only a line break, Danificada writes malformed JSON,
// and Falha leaves partial bytes and reports failure.
enum class Baixa { Pequena, Vazia, Danificada, Falha };

// A temporary application folder with the update's callbacks wired to it. The fields choose the
// download result and a failing installed-table write, and record downloads, stored dates and
// screen-lock calls.
struct Ambiente
{
    PastaTemporaria pasta;
    ArquivosAtualizacaoNcm arquivos;
    OperacoesAtualizacaoNcm op;
    // Fixed time returned by op.agora, so the backup name built from it is known in advance.
    QDateTime relogio{QDate(2025, 3, 14), QTime(9, 30, 15)};
    Baixa baixa = Baixa::Pequena;
    int downloads = 0;
    QList<QDateTime> datasGravadas;
    QList<std::pair<bool, QString>> bloqueios;
    bool falharGravacaoInstalada = false;

    Ambiente()
    {
        // Created first so the tables the tests save before the update have a folder to go into.
        QDir().mkpath(pasta.arquivo("Arquivos_BIN"));
        arquivos = ArquivosAtualizacaoNcm::naPasta(pasta.caminho());
        op.baixaNomenclatura = [this](const QString &destino) {
            ++downloads;
            // QFile::copy does not overwrite an existing file, so the destination is removed
            // before each simulated download.
            QFile::remove(destino);
            switch (baixa) {
            case Baixa::Pequena: return QFile::copy(nomenclaturaPequena(), destino);
            case Baixa::Vazia: return escreveBruto(destino, "\r\n");
            case Baixa::Danificada: return escreveBruto(destino, R"({"Nomenclaturas":[{"Codigo":"01",,]})");
            // Partial content is left on disk so the tests can check that the update removes the
            // downloaded file even after a failed download.
            case Baixa::Falha: escreveBruto(destino, "parcial"); return false;
            }
            return false;
        };
        op.salvaTabela = [this](const LinhasNcm &t, const QString &caminho) {
            // Only writes to tabelaInstalada fail; backups and the auxiliary and published tables
            // still save, which isolates the final step.
            if (falharGravacaoInstalada && caminho == arquivos.tabelaInstalada) {
                escreveBruto(caminho, "meio arquivo");  // left behind by the failed write
                return false;
            }
            return salvaLinhasTexto(t, caminho);
        };
        op.carregaTabela = [](const QString &caminho, LinhasNcm &t) { return carregaLinhasTexto(caminho, t); };
        op.gravaDataProcessamento = [this](const QDateTime &d) { datasGravadas << d; };
        // Records each lock and unlock with its notice, in call order.
        op.bloqueiaTela = [this](bool b, const QString &aviso) { bloqueios.push_back({b, aviso}); };
        op.agora = [this]() { return relogio; };
    }

    // Built from relogio to the minute; a second backup in the same minute gets a _2 suffix, as a
    // later test shows.
    QString backup() const { return pasta.arquivo("Arquivos_BIN/TabNcmBackup_20250314_0930.bin"); }

    // Returns nullopt for a missing file, keeping "no file" apart from "empty table"; a parse
    // error still returns the rows read before it.
    static std::optional<LinhasNcm> le(const QString &caminho)
    {
        if (!QFile::exists(caminho))
            return std::nullopt;
        LinhasNcm t;
        carregaLinhasTexto(caminho, t);
        return t;
    }
};

} // namespace

TEST(AtualizaTabelaNcm_SISCOMEX, ConcluidaGravaArquivosEContadores)
{
    Ambiente a;
    // 99999999 is not in the fixture, so it survives the update, while 01012900 receives the
    // composed description.
    const LinhasNcm antes = linhas({{"01012900", "descrição antiga"}, {"99999999", "código que só existe aqui"}});
    ASSERT_TRUE(salvaLinhasTexto(antes, a.arquivos.tabelaInstalada));
    LinhasNcm tabela = antes;
    InteracaoRoteirizada ui;
    // Sim answers the opening confirmation, which is asked because the last argument is true.
    ui.enfileiraResposta(Botao::Sim);

    const auto r = AtualizaTabelaNcm_SISCOMEX(ui, tabela, a.arquivos, a.op, true);

    EXPECT_EQ(r.situacao, SituacaoAtualizacaoNcm::Concluida);
    ASSERT_EQ(ui.eventos().first().tipo, EventoInteracao::Pergunta);
    EXPECT_EQ(ui.eventos().first().texto, kConfirma);
    EXPECT_EQ(ui.eventos().first().titulo, QStringLiteral("Atualização Tabela NCM"));
    // Novos 9 is the ten fixture codes minus 01012900, which is the one updated. Disponibilizados
    // 11 is those ten plus the kept 99999999.
    EXPECT_EQ(ui.mensagens(), QStringList{QStringLiteral("Atualização da Tabela NCM atualizada com sucesso.\n\n"
                                                         "Novos: 9\nAtualizados: 1\nDescartados: 18\n"
                                                         "Disponibilizados: 11")});
    EXPECT_EQ(ui.statusMostrados(),
              (QStringList{"Atualizando tabela NCM...", "Atualizando tabela NCM a partir do Portal Único - SISCOMEX",
                           "Compactando a tabela aos seus registros essenciais...", "Concluído"}));
    // The progress position returns to 0 when the update ends.
    EXPECT_EQ(ui.ultimaPosicao(), 0);
    EXPECT_GT(ui.chamadasProgresso(), 30);

    LinhasNcm esperado = esperadoPequena();
    // The extra row sorts after every fixture code, so appending it keeps code order.
    esperado.push_back(antes[1]);
    EXPECT_EQ(tabela, esperado);  // ordered by code
    // Installed and auxiliary files both hold the new table, while the backup keeps the file as it
    // was before the update.
    EXPECT_EQ(Ambiente::le(a.arquivos.tabelaInstalada), esperado);
    EXPECT_EQ(Ambiente::le(a.arquivos.tabelaAuxiliar), esperado);
    EXPECT_EQ(Ambiente::le(a.backup()), antes);
    EXPECT_EQ(r.backup, a.backup());
    // The downloaded nomenclature is removed after use.
    EXPECT_FALSE(QFile::exists(a.arquivos.nomenclaturaBaixada));
    EXPECT_EQ(a.datasGravadas, QList<QDateTime>{a.relogio});
    // One lock with the notice, then one unlock with an empty text.
    ASSERT_EQ(a.bloqueios.size(), 2);
    EXPECT_EQ(a.bloqueios[0], std::make_pair(true, kAviso));
    EXPECT_EQ(a.bloqueios[1], std::make_pair(false, QString()));
}

TEST(AtualizaTabelaNcm_SISCOMEX, DesfechosEArquivos)
{
    const LinhasNcm pequena = esperadoPequena();
    const LinhasNcm publicada = linhas({{"11111111", "da cópia publicada"}});
    LinhasNcm comSobra = pequena;
    // The update removes chapter 99, so the result would have one row fewer than before, which
    // makes it a TabelaMenor case.
    comSobra.push_back({"99", "capítulo que sobrou", {}, {}});
    const LinhasNcm antiga = linhas({{"01012100", "antiga"}});
    using S = SituacaoAtualizacaoNcm;

    struct Caso
    {
        const char *nome;
        Baixa baixa;
        LinhasNcm antes;           // in memory and as TabNCM.bin (none when empty)
        std::optional<LinhasNcm> arquivoPublicado;
        int escapeNaConsulta;      // 0: never
        Botao respostaEscape;
        S situacao;
        QStringList mensagens;
        LinhasNcm tabelaDepois;
        std::optional<LinhasNcm> instaladaDepois;
        bool comBackup;
    };
    const QString semOcorrencias = QStringLiteral("Atualização da Tabela NCM atualizada com sucesso, mas sem ocorrências.");
    const QString menor = QStringLiteral(
        "O processo de atualização da tabela não se fez conforme esperado!\n\nA nova tabela gerada é menor que a "
        "original não sendo recomendada a sua substituição.");
    const QString vazio =
        QStringLiteral("Atualização não pode ser concluída devido a falha no download do arquivo-fonte!");
    const QString erroLeitura = QStringLiteral("Ocorreu erro de leitura/gravação - Bytes lidos: 34");
    // In the damaged-download cases the in-memory table becomes the published copy while
    // TabNCM.bin stays; with an empty published copy memory keeps the old rows, and with no table
    // at all no backup is made. Escape at the 40th poll answered Sim cancels and also leaves the
    // published copy in memory, while an answer of Não lets the update finish.
    const Caso casos[] = {
        {"nada muda", Baixa::Pequena, pequena, publicada, 0, Botao::Nao, S::SemOcorrencias, {semOcorrencias},
         pequena, pequena, true},
        {"tabela menor volta ao conteúdo anterior", Baixa::Pequena, comSobra, publicada, 0, Botao::Nao,
         S::TabelaMenor, {menor}, comSobra, comSobra, true},
        {"arquivo baixado vazio", Baixa::Vazia, antiga, publicada, 0, Botao::Nao, S::ArquivoVazio, {vazio}, antiga,
         antiga, true},
        {"arquivo baixado danificado", Baixa::Danificada, antiga, publicada, 0, Botao::Nao, S::Falhou,
         {erroLeitura, kCancelado}, publicada, antiga, true},
        {"danificado e cópia publicada vazia", Baixa::Danificada, antiga, LinhasNcm{}, 0, Botao::Nao, S::Falhou,
         {erroLeitura, kCancelado}, antiga, antiga, true},
        {"danificado sem tabela alguma", Baixa::Danificada, {}, std::nullopt, 0, Botao::Nao, S::Falhou,
         {erroLeitura, kCancelado}, {}, std::nullopt, false},
        {"cancelada com ESC", Baixa::Pequena, antiga, publicada, 40, Botao::Sim, S::Cancelada, {kCancelado},
         publicada, antiga, true},
        {"ESC respondido com não segue", Baixa::Pequena, {}, publicada, 40, Botao::Nao, S::Concluida,
         {QStringLiteral("Atualização da Tabela NCM atualizada com sucesso.\n\nNovos: 10\nAtualizados: 0\n"
                         "Descartados: 18\nDisponibilizados: 10")},
         pequena, pequena, false},
        {"download falhou: nada acontece", Baixa::Falha, antiga, publicada, 0, Botao::Nao, S::DownloadFalhou, {},
         antiga, antiga, false},
    };

    for (const auto &c : casos) {
        Ambiente a;
        a.baixa = c.baixa;
        // An empty antes means no TabNCM.bin at all, which is why those cases expect no backup.
        if (!c.antes.empty())
            ASSERT_TRUE(salvaLinhasTexto(c.antes, a.arquivos.tabelaInstalada));
        if (c.arquivoPublicado)
            ASSERT_TRUE(salvaLinhasTexto(*c.arquivoPublicado, a.arquivos.tabelaPublicada));
        LinhasNcm tabela = c.antes;
        InteracaoComEscape ui(c.escapeNaConsulta);
        // The queued answer is used only if Escape brings up the cancel question.
        ui.enfileiraResposta(c.respostaEscape);

        const auto r = AtualizaTabelaNcm_SISCOMEX(ui, tabela, a.arquivos, a.op, false);

        EXPECT_EQ(r.situacao, c.situacao) << c.nome;
        EXPECT_EQ(ui.mensagens(), c.mensagens) << c.nome;
        EXPECT_EQ(tabela, c.tabelaDepois) << c.nome;
        EXPECT_EQ(Ambiente::le(a.arquivos.tabelaInstalada), c.instaladaDepois) << c.nome;
        EXPECT_EQ(QFile::exists(a.backup()), c.comBackup) << c.nome;
        if (c.comBackup)
            EXPECT_EQ(Ambiente::le(a.backup()), c.antes) << c.nome;
        // In every outcome the downloaded file is removed and exactly one download is attempted.
        EXPECT_FALSE(QFile::exists(a.arquivos.nomenclaturaBaixada)) << c.nome;
        EXPECT_EQ(a.downloads, 1) << c.nome;
        if (c.escapeNaConsulta > 0) {
            ASSERT_EQ(ui.perguntas(), QStringList{QStringLiteral("Confirma cancelamento?")}) << c.nome;
        } else {
            EXPECT_TRUE(ui.perguntas().isEmpty()) << c.nome;
        }
        const bool passouDoDownload = c.situacao != S::DownloadFalhou;
        // The processing date is stored once for every outcome past the download except an empty
        // downloaded file.
        EXPECT_EQ(a.datasGravadas.size(), passouDoDownload && c.situacao != S::ArquivoVazio ? 1 : 0) << c.nome;
    }
}

TEST(AtualizaTabelaNcm_SISCOMEX, PerguntaDeCancelamentoTemTituloEPadraoNao)
{
    Ambiente a;
    LinhasNcm tabela;
    InteracaoComEscape ui(3);  // no answer scripted: the default button
    const auto r = AtualizaTabelaNcm_SISCOMEX(ui, tabela, a.arquivos, a.op, false);
    EXPECT_EQ(r.situacao, SituacaoAtualizacaoNcm::Concluida);
    const auto pergunta = std::find_if(ui.eventos().begin(), ui.eventos().end(),
                                       [](const EventoInteracao &e) { return e.tipo == EventoInteracao::Pergunta; });
    ASSERT_NE(pergunta, ui.eventos().end());
    EXPECT_EQ(pergunta->texto, QStringLiteral("Confirma cancelamento?"));
    EXPECT_EQ(pergunta->titulo, QStringLiteral("Interrupção de Tarefa"));
    // With no scripted answer the default Não is taken, so the update goes on and ends Concluida.
    EXPECT_EQ(pergunta->resposta, Botao::Nao);
    // Polled at each entry, in the prefix walk and after storing.
    EXPECT_GT(ui.consultas(), 30 + 10 * 6);
}

TEST(AtualizaTabelaNcm_SISCOMEX, NaoConfirmadaNaoBaixaNada)
{
    Ambiente a;
    const LinhasNcm antes = linhas({{"01012100", "antiga"}});
    ASSERT_TRUE(salvaLinhasTexto(antes, a.arquivos.tabelaInstalada));
    LinhasNcm tabela = antes;
    InteracaoRoteirizada ui;  // default button: Não
    const auto r = AtualizaTabelaNcm_SISCOMEX(ui, tabela, a.arquivos, a.op, true);
    // With confirmation requested and no scripted answer, the default Não stops the update before
    // any download, file change or message.
    EXPECT_EQ(r.situacao, SituacaoAtualizacaoNcm::NaoConfirmada);
    EXPECT_EQ(ui.perguntas(), QStringList{kConfirma});
    EXPECT_EQ(a.downloads, 0);
    EXPECT_EQ(tabela, antes);
    EXPECT_EQ(Ambiente::le(a.arquivos.tabelaInstalada), antes);
    EXPECT_TRUE(ui.mensagens().isEmpty());
}

TEST(AtualizaTabelaNcm_SISCOMEX, DuasAtualizacoesNoMesmoMinutoGuardamOsDoisBackups)
{
    Ambiente a;
    const LinhasNcm antes = linhas({{"01012100", "antiga"}});
    ASSERT_TRUE(salvaLinhasTexto(antes, a.arquivos.tabelaInstalada));
    LinhasNcm tabela = antes;
    InteracaoRoteirizada ui;
    // The first run brings the table up to date from the fixture and backs up antes under the
    // minute's name.
    AtualizaTabelaNcm_SISCOMEX(ui, tabela, a.arquivos, a.op, false);
    const auto depoisDaPrimeira = Ambiente::le(a.arquivos.tabelaInstalada);
    // Same clock and an already updated table: nothing changes, and the backup name gains a _2
    // suffix instead of overwriting the first backup.
    const auto r = AtualizaTabelaNcm_SISCOMEX(ui, tabela, a.arquivos, a.op, false);
    EXPECT_EQ(r.situacao, SituacaoAtualizacaoNcm::SemOcorrencias);
    EXPECT_EQ(r.backup, a.pasta.arquivo("Arquivos_BIN/TabNcmBackup_20250314_0930_2.bin"));
    EXPECT_EQ(Ambiente::le(a.backup()), antes);
    EXPECT_EQ(Ambiente::le(r.backup), depoisDaPrimeira);
    EXPECT_EQ(Ambiente::le(a.arquivos.tabelaInstalada), depoisDaPrimeira);
}

TEST(AtualizaTabelaNcm_SISCOMEX, FalhaAoGravarNaoEAnunciadaComoSucesso)
{
    Ambiente a;
    a.falharGravacaoInstalada = true;
    const LinhasNcm antes = linhas({{"01012100", "antiga"}});
    ASSERT_TRUE(salvaLinhasTexto(antes, a.arquivos.tabelaInstalada));
    LinhasNcm tabela = antes;
    InteracaoRoteirizada ui;
    const auto r = AtualizaTabelaNcm_SISCOMEX(ui, tabela, a.arquivos, a.op, false);
    // The outcome reports the failed write, and the message names the file in native separators.
    EXPECT_EQ(r.situacao, SituacaoAtualizacaoNcm::GravacaoFalhou);
    EXPECT_EQ(ui.mensagens(),
              QStringList{QStringLiteral("Não foi possível gravar a tabela NCM atualizada no arquivo ") +
                          QDir::toNativeSeparators(a.arquivos.tabelaInstalada) +
                          QStringLiteral("!\n\nO arquivo anterior foi mantido.")});
    // Although the failing write left partial bytes, TabNCM.bin ends up holding the previous rows
    // again.
    EXPECT_EQ(Ambiente::le(a.arquivos.tabelaInstalada), antes);
}

TEST(ArquivosAtualizacaoNcm, CaminhosNaPastaDoAplicativo)
{
    const auto a = ArquivosAtualizacaoNcm::naPasta("/app/");
    EXPECT_EQ(a.tabelaInstalada, QStringLiteral("/app/Arquivos_BIN/TabNCM.bin"));
    EXPECT_EQ(a.tabelaPublicada, QStringLiteral("/app/Arquivos_BIN/TabNcmPublicada.bin"));
    EXPECT_EQ(a.tabelaAuxiliar, QStringLiteral("/app/Arquivos_BIN/TabNcmAuxiliar.bin"));
    EXPECT_EQ(a.nomenclaturaBaixada, QStringLiteral("/app/Tab_NCM_Json_RFB.txt"));
    // A folder with or without a trailing slash gives the same paths.
    EXPECT_EQ(ArquivosAtualizacaoNcm::naPasta("/app").tabelaInstalada, a.tabelaInstalada);
    // backupEm uses the date and the time down to the minute; seconds are not part of the name.
    EXPECT_EQ(a.backupEm(QDateTime(QDate(2025, 12, 1), QTime(23, 5))),
              QStringLiteral("/app/Arquivos_BIN/TabNcmBackup_20251201_2305.bin"));
}
