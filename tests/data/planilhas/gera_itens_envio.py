#!/usr/bin/python3
# Writes itens_envio.xlsx, the workbook of the import journey: the item
# fields of purpose 2 and two items, numbers in numeric cells, as LibreOffice
# Calc saves it (Office Open XML).
# Needs python3-openpyxl and libreoffice-calc-nogui:
#   /usr/bin/python3 gera_itens_envio.py
import os
import subprocess
import tempfile
import openpyxl

aqui = os.path.dirname(os.path.abspath(__file__))
with tempfile.TemporaryDirectory() as casa:
    livro = openpyxl.Workbook()
    itens = livro.active
    itens.title = 'Estoque'
    itens.append(['CD_SPED', 'CD_NCM', 'DS_PRODMERC', 'CD_EAN13', 'TP_UNIDADE', 'QT_PRODMERC',
                  'VR_ICMS_TOTAL_RESTITUIR', 'VR_FEM'])
    itens.append(['B1', '22030000', 'CERVEJA PRETA', '7891234567895', 'UN', 12, 20.25, 0])
    itens.append(['B2', '22030000', 'CERVEJA DE AÇAÍ', None, 'CX', 3.5, 0, 1.5])
    rascunho = os.path.join(casa, 'rascunho', 'itens_envio.xlsx')
    os.makedirs(os.path.dirname(rascunho))
    livro.save(rascunho)
    subprocess.run(['soffice', '--headless', '--convert-to', 'xlsx', '--outdir', casa, rascunho],
                   check=True, env=dict(os.environ, HOME=casa))
    os.replace(os.path.join(casa, 'itens_envio.xlsx'), os.path.join(aqui, 'itens_envio.xlsx'))
