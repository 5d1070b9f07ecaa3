/*
 * Runs startup steps: copying data from an earlier installation, removing an old executable from
 * the current folder, and choosing what to show on first run. The user-facing texts are kept as
 * constants. pastaInstalacaoAnterior derives the old folder from the drive, share or volume root
 * of the current folder. CopiaInstalacaoAnterior copies from it only the files that are absent
 * from the current folders and reports each copy and failure. DecidePrimeiraExecucao computes a
 * hint, an action and a message, which MostraPrimeiraExecucao then shows through Interacao.
 */
#include "base/inicializacao.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>


namespace quorvel {

const QString TextoCopiandoListaEmpresas = QStringLiteral("Copiando lista de empresas...");
const QString TextoCopiandoArquivo = QStringLiteral("Copiando arquivo ");
const QString DicaSelecionarEmpresa = QStringLiteral(
    "Dê um duplo clique na linha para selecionar a empresa  para a qual se deseja declarar os dados de estoque ST");
const QString DicaCadastrarEmpresa = QStringLiteral("Cadastre os dados da empresa a partir da guia <Cadastro>");
const QString MensagemAvisoTormisel = QStringLiteral(
    "Prezado usuário,\n\nEste aplicativo, destinado a apurar e enviar informações diversas à TAVRO-QX, "
    "doravante denominado de \"Quorvel\", instalável pelo arquivo <quorvel_instalacao.exe> estará "
    "substituindo o antigo TORMISEL, em razão de novas funcionalidades nele acrescentadas.\n\n"
    "Por esta razão a versão anterior será excluída deste diretório, todavia mantendo as bases de "
    "informações por ele geradas\n\nClique OK para prosseguir");
const QString MensagemTormiselExcluido = QStringLiteral("Versão anterior TORMISEL.exe excluída com sucesso");
const QString MensagemTormiselNaoExcluido = QStringLiteral(
    "Não foi possível remover a versão anterior TORMISEL.exe, provavelmente o arquivo está em uso no momento");
const QString MensagemPastaComEspacos = QStringLiteral(
    "A pasta indicada para instalação deste aplicativo foi redefinida com ocorência de espaço(s) no seu "
    "nome. Espaços no nome da pasta implica em erro ao tentar transmitir os arquivos gerados pelo "
    "programa MOXTAVRO, após gerados com essa finalidade.\n\nO aplicativo será fechado para permitir "
    "essa manutenção de correção antes que seja iniciada a sua fase operacional");

namespace {

// Relative to the drive, share or volume root and written with forward slashes; on Windows the
// result is converted to native separators.
const QString kSubpastaAnterior = QStringLiteral("TAVRO/Apuracao_Estoque_TAVRO_QX/");
const QString kTormisel = QStringLiteral("TORMISEL.exe");

QString comBarra(const QString &pasta)
{
    // The result always ends with '/'; empty text becomes "/".
    QString p = QDir::fromNativeSeparators(pasta);
    if (!p.endsWith(QLatin1Char('/')))
        p += QLatin1Char('/');
    return p;
}

QString caminhoComparavel(const QString &pasta)
{
    // Decides whether two folders are the same. Existing paths are resolved (links, ".."), missing
    // ones are only cleaned, and on Windows the path is lower-cased because file names there
    // ignore case.
    const QFileInfo info(pasta);
    QString p = info.exists() ? info.canonicalFilePath() : QDir::cleanPath(info.absoluteFilePath());
#ifdef Q_OS_WIN
    p = p.toLower();
#endif
    return p;
}

bool copiaSemSobrescrever(const QString &origem, const QString &destino)
{
    // An existing destination counts as success, so repeated runs never overwrite a file. Missing
    // parent folders are created before the copy.
    if (QFileInfo::exists(destino))
        return true;
    const QString pasta = QFileInfo(destino).absolutePath();
    if (!QFileInfo(pasta).isDir() && !QDir().mkpath(pasta))
        return false;
    return QFile::copy(origem, destino);
}

} // namespace

QString pastaInstalacaoAnterior(const QString &dirCorrente)
{
    const QString dir = QDir::fromNativeSeparators(dirCorrente);
#ifdef Q_OS_WIN
    QString raiz;
    // A drive path such as "C:/app" gives the root "C:". A UNC path "//srv/share/app" gives
    // "//srv/share". Any other form leaves raiz empty, so the result starts at the separator.
    if (dir.size() >= 2 && dir.at(1) == QLatin1Char(':')) {
        raiz = dir.left(2);
    } else if (dir.startsWith(QLatin1String("//"))) {
        // UNC: //servidor/compartilhamento
        const qsizetype fimServidor = dir.indexOf(QLatin1Char('/'), 2);
        const qsizetype fimCompart = fimServidor < 0 ? -1 : dir.indexOf(QLatin1Char('/'), fimServidor + 1);
        // When the share part is missing, the whole path is used as the root.
        raiz = fimCompart < 0 ? dir : dir.left(fimCompart);
    }
    return QDir::toNativeSeparators(raiz + QLatin1Char('/') + kSubpastaAnterior);
#else
    const QStorageInfo volume(dir);
    // The root of the volume holding dir, or "/" when the volume cannot be identified.
    const QString raiz = volume.isValid() && !volume.rootPath().isEmpty() ? volume.rootPath()
                                                                           : QStringLiteral("/");
    return comBarra(raiz) + kSubpastaAnterior;
#endif
}

ResultadoMigracao CopiaInstalacaoAnterior(const QString &pastaAnterior, const Pastas &pastas,
                                          Interacao &interacao)
{
    ResultadoMigracao r;
    const QString anterior = comBarra(pastaAnterior);
    // The check on empty text is needed because comBarra("") gives "/", which is a directory.
    if (pastaAnterior.isEmpty() || !QFileInfo(anterior).isDir())
        return r;

    const QString empresas = QStringLiteral("Empresas.txt");
    // Copied only when the old list is a file and the current folder has none; the progress text
    // is shown before the copy starts.
    if (QFileInfo(anterior + empresas).isFile() && !QFileInfo::exists(pastas.arquivo(empresas))) {
        pMsgPanel(interacao, TextoCopiandoListaEmpresas);
        if (copiaSemSobrescrever(anterior + empresas, pastas.arquivo(empresas)))
            r.listaEmpresasCopiada = true;
        else
            r.falhas << empresas;
    }

    for (const QString &nomePasta : Pastas::nomesDasPastasDeTrabalho()) {
        const QDir origem(anterior + nomePasta);
        if (!origem.exists())
            continue;
        // Only top-level files are taken (hidden ones included, sorted by name); subfolders are
        // not descended into.
        const QStringList nomes = origem.entryList(QDir::Files | QDir::Hidden, QDir::Name);
        for (const QString &nome : nomes) {
            const QString destino = pastas.DirCorrente() + nomePasta + QLatin1Char('/') + nome;
            // Files already present are skipped silently and appear in neither list.
            if (QFileInfo::exists(destino))
                continue;
            pMsgPanel(interacao, TextoCopiandoArquivo + nome);
            const QString relativo = nomePasta + QLatin1Char('/') + nome;
            if (copiaSemSobrescrever(origem.filePath(nome), destino))
                r.arquivosCopiados << relativo;
            else
                r.falhas << relativo;
        }
    }

    // The rename runs only when the old folder is not the current one, so the copy being run is
    // never touched. QFile::rename does not replace an existing file, so it fails if the
    // underscore-prefixed name already exists.
    if (caminhoComparavel(anterior) != caminhoComparavel(pastas.DirCorrente())
        && QFileInfo(anterior + kTormisel).isFile())
        r.tormiselRenomeado = QFile::rename(anterior + kTormisel, anterior + QLatin1Char('_') + kTormisel);
    return r;
}

ResultadoTormisel SubstituiTormisel(const Pastas &pastas, Interacao &interacao)
{
    const QString caminho = pastas.arquivo(kTormisel);
    if (!QFileInfo(caminho).isFile())
        return ResultadoTormisel::Ausente;
    // The warning is shown before the removal attempt, whatever its outcome.
    interacao.mensagem(MensagemAvisoTormisel);
    if (QFile::remove(caminho)) {
        interacao.mensagem(MensagemTormiselExcluido);
        return ResultadoTormisel::Excluido;
    }
    interacao.mensagem(MensagemTormiselNaoExcluido, QString(), TipoMensagem::Aviso);
    return ResultadoTormisel::NaoExcluido;
}

QString MensagemPrimeiraExecucao(const QString &emailSuporte)
{
    return QStringLiteral("Aplicativo em fase inicial de uso!\n\nClique OK para cadastrar os dados gerais "
                          "da(s) empresa(s) responsáveis pela apuração do estoque\n\nImportante: leia o "
                          "arquivo de ajuda antes de recorrer ao suporte")
           + QStringLiteral(" (") + emailSuporte + QLatin1Char(')');
}

DecisaoPrimeiraExecucao DecidePrimeiraExecucao(int quantidadeEmpresas, int linhasDaLista,
                                               const QString &dirCorrente, const QString &emailSuporte)
{
    DecisaoPrimeiraExecucao d;
    // When companies exist, only the hint is set, leaving the default action and an empty message.
    if (quantidadeEmpresas > 0) {
        d.dica = linhasDaLista > 0 ? DicaSelecionarEmpresa : DicaCadastrarEmpresa;
        return d;
    }
    d.dica = DicaCadastrarEmpresa;
    const QString pasta = QDir::toNativeSeparators(dirCorrente);
    // A path with no spaces, or one under "c:\program files (x86)" in any case, opens the
    // registration. "D:\Meus Apps\x" closes the program; "C:\Program Files (x86)\x" does not.
    if (!pasta.contains(QLatin1Char(' '))
        || pasta.toLower().contains(QLatin1String("c:\\program files (x86)"))) {
        d.acao = AcaoPrimeiraExecucao::AbrirCadastro;
        d.mensagem = MensagemPrimeiraExecucao(emailSuporte);
    } else {
        d.acao = AcaoPrimeiraExecucao::EncerrarAplicacao;
        d.mensagem = MensagemPastaComEspacos;
    }
    return d;
}

void MostraPrimeiraExecucao(const DecisaoPrimeiraExecucao &decisao, Interacao &interacao)
{
    // An empty message means companies already exist, so nothing is shown; the closing case is
    // shown as an error.
    if (decisao.mensagem.isEmpty())
        return;
    interacao.mensagem(decisao.mensagem, QString(),
                       decisao.acao == AcaoPrimeiraExecucao::EncerrarAplicacao ? TipoMensagem::Erro
                                                                               : TipoMensagem::Informacao);
}

} // namespace quorvel
