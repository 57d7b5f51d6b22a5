# packaging/windows/sign.ps1 FILE: signs FILE (an .exe) with the code signing certificate in
# $env:SIGNING_CERTIFICATE (a PFX file in base64) and its password $env:SIGNING_PASSWORD, with
# SHA-256 and an RFC 3161 timestamp, using signtool from the Windows SDK; then verifies the
# signature. The certificate is written to a file of the job's temporary folder only for the
# call, and removed even when signing fails. Used by .github/workflows/windows.yml.
param([Parameter(Mandatory = $true)][string]$File)
$ErrorActionPreference = 'Stop'

$signtool = Get-ChildItem "${env:ProgramFiles(x86)}\Windows Kits\10\bin" -Recurse -Filter signtool.exe |
  Where-Object { $_.FullName -like '*\x64\*' } | Sort-Object FullName -Descending |
  Select-Object -First 1
if (-not $signtool) { throw 'signtool.exe not found in the Windows SDK' }

$pfx = Join-Path $env:RUNNER_TEMP 'quillane-signing.pfx'
try {
  [IO.File]::WriteAllBytes($pfx, [Convert]::FromBase64String($env:SIGNING_CERTIFICATE))
  & $signtool.FullName sign /fd SHA256 /f $pfx /p $env:SIGNING_PASSWORD `
    /tr http://timestamp.digicert.com /td SHA256 /d Quillane $File
  if ($LASTEXITCODE -ne 0) { throw "signtool sign failed on $File" }
  & $signtool.FullName verify /pa /v $File
  if ($LASTEXITCODE -ne 0) { throw "the signature of $File does not verify" }
} finally {
  Remove-Item -Force -ErrorAction SilentlyContinue $pfx
}
