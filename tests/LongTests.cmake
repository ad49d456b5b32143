# The tests that take longest, with the seconds each took in the sanitizer
# build of scripts/test, two at a time on a loaded machine. ctest starts the
# costliest first (kv_long_test_costs in cmake/KelvorLibrary.cmake), so that
# on two cores no long test is left running alone at the end. Only the order
# depends on it: a test missing here, or with an old figure, still runs.
# Refresh it from a run's Testing/Temporary/CTestCostData.txt (a test's
# name, its number of runs, then its seconds) when the longest tests change.
set(KV_LONG_TESTS
  CMangaViewKept.EveryStepShowsWhatAFreshViewShows 140
  ScrollReuseReference.EveryChangeDuringAHandDragOrScrollShows 128
  PointerFeedbackReference.FastCodeAgreesWithThePlainRulesOnRandomSituations 125
  ScrollReuseReference.RandomEditsBetweenAndDuringScrollsShow 104
  CMangaViewKept.OneLayerChangedAgainAndAgainAmongOtherChangesShowsWhatAFreshViewShows 99
  CMangaViewKept.ScrollStepsAtReducedZoomsShowWhatAFreshViewShows 86
  CMangaViewKept.LongStrokesUndoneAndRedoneShowWhatAFreshViewShows 83
  HistoryShortageReference.EveryStepAndPutBackGoesThroughOrLeavesEverythingAsItWas 80
  CMangaViewScrollReuse.AnyLayerEditBetweenScrollsShows 77
  Dispatch.RandomFlagSetsRefreshInTheReferenceOrder 77
  OutOfMemory.MainMenuCommandsRefuseWhole 75
  CMangaViewTwoViews.EachDrawAmongTheOtherViewsDrawsShowsWhatAFreshViewShows 72
  CMangaViewKept.EditsUnderAndOverAChangedLayerShowWhatAFreshViewShows 71
  TilePackerReference.EveryHeightAndThreadCountWritesTheSameStream 66
  PrintToPdf.OnePageThatShowsThePictureOnWhiteAtTheMarginOrCentred 61
  DrawStraightBrush.EveryKindAtRandomKeepsTheStepsExactOnEveryPathAndThreadCount 56
  DocumentWindowReference.FitToWindowFollowsTheRulersAndTheRotation 49
  CMangaViewKept.ZoomStepsThroughTheWholeTableShowWhatAFreshViewShows 49
  CMangaViewKept.StepsBackToAPlaceOrZoomLeftShowWhatAFreshViewShows 49
  OutOfMemoryReference.SelectionCommandsCompleteOrLeaveEverythingAsItWas 46
  CMangaViewKept.ChangesMadeAwayFromAZoomOrPlaceShowWhenTheViewComesBack 46
  EditCopyMemory.EditAfterAFailedCopyWorksAsAfterAWholeOne 45
  ErodeMaskMagick.MatchesImageMagicksErosionOverABlackBorder 42
  OutOfMemory.LayerPanelCommandsRefuseWhole 42
  CMangaViewKept.ReducedPicturesAmongStrokesTurnsAndRefusalsShowWhatAFreshViewShows 42
  DocumentWindowReference.NewDocumentFitTakesTheStepBelowTheFittingScale 40
  BrushListReference.RandomInputFollowsTheModel 39
  InputReplay.SequencesReplayAsRecorded 39
  CMangaViewKept.OneLayerChangedAgainAndAgainShowsWhatAFreshViewShows 38
  Strokes.OutOfMemoryAsThePressBeginsPaintsNothing 37
  MouseDispatchReference.HandleDragMovesTheEdgesItTouches 37
  OutOfMemoryReference.TextureFillCompletesOrLeavesEverythingAsItWas 37
  CMangaUndoThreads.OneThreadAndThreeKeepTheSameDocumentAndTheSameBytes 36
  DocumentWindowReference.ReleaseOpensTheMenuOfTheToolOnAStillClick 36
  FloodFillReference.SeedFillsMarkTheFourConnectedRegion 36
  CMangaViewKept.AViewDrawnNowAndThenShowsEveryChangeSinceItsLast 36
  MouseDispatchReference.PressFlagsAndCallsFollowTheToolAndKeys 35
  MouseDispatchReference.CurveCtrlDragBuildsTheEllipseAndDoubleClickKeepsOrRestores 35
  CMangaViewKept.ZoomStepsAcrossEnlargementsShowWhatAFreshViewShows 34
  ShiftHsvRow.EveryColourEqualsThePixelRuleOnEveryWidth 33
  OutOfMemory.ToolsRefuseWhole 33
  ColorRowsReference.HsvRowsEqualThePixelRule 33
  ScrollReuseReference.EveryChangeDuringANavigatorDragShows 33
  CMangaViewScrollReuse.ScrolledRendersShowWhatFullRendersShow 32
  CMangaUndo.ACommandPastTheMemoryCapIsTakenBackWhole 30
  EditCopyMemory.EditWithMemoryStillShortPaintsNothingAndTells 30
  OutOfMemoryReference.FilterApplyCompletesOrLeavesEverythingAsItWas 30
  LayerStreamReference.TileStreamBytesMatch<gesk::CImageTile<gesk::CImage32, 30
  DrawStraightBrush.EveryBrushKindKeepsTheCopyAndTheStepsExact 30
  TilePackerReference.EveryThreadCountWritesThePlainStream 29
  MouseDispatchReference.ReleaseRectangleMatchesTheGeometry 28
  DocumentWindowReference.WatchTickWaitsForQuietLayersAndSelections 27
  SelectOpsReference.ErodeOverWholeFilledTilesOnEveryVectorLevel 26
  DrawStraightBrush.RandomStrokesUndoRedoKeepTheBookkeepingExact 26
  ReadObjModel.RefusesMoreVerticesThanItTakes 26
  CTilePacker.PackingAgainWritesWhatAFreshPackerWrites 26
  InputStorm.EveryEventAsRecorded 26
  OutOfMemory.UndoAndRedoRefuseWhole 26
  EnvReference.KeyChoicesWriteTheTableAndConflictsHoldOk 25
  BalanceRow.EveryColourEqualsThePixelRuleOnEveryWidth 25
  ImageCommandReference.TrimmingKeepsTheRectOfEveryLayer 25
  MouseDispatchReference.RadialGuideClicksCountTheVanishingPoints 25
  CMangaViewKept.EveryZoomWithASelectionAndStrokesShowsWhatAFreshViewShows 25
  MouseDispatchReference.TransformBoxScaleAndMoveFollowTheHandle 24
  CMangaViewKept.ABigViewsBandsDrawTheirOwnGroups 24
  LayerCommandsReference.MenuEnablingOverRandomDocuments 24
  PanelDivisionReference.GridsOnNearlyFullLayers 24
  LayerStreamReference.TileStreamReadingMatchesOnWholeAndDamagedStreams<gesk::CImageTile<gesk::CImage32, 24
  MaskNarrowReference.SameTilesAndBytesAsTheRuleOnEveryLevelAndThreadCount 24
  MouseDispatchReference.LineReshapeMatchesTheEndAndInnerPointRules 23
  ObjectClipboardReference.RandomEditingAgreesWithThePlainRules 23
  PanelsReference.BrushControlTextsFloorsAndHeight 23
  MouseDispatchReference.RotateToolTurnsByAHundredthRadianPerPixel 22
  ObjectHitReference.TopmostDrawnObjectMatchesItsGeometryAtEveryViewState 22
  DilateMaskMagick.MatchesImageMagicksSeparableDilation 22
  LayerStreamReference.RowStreamReadingMatchesOnWholeAndDamagedStreams<gesk::CImageTile<gesk::CImage32, 21
  CustomLayerReference.CaptureStatusAndAddOverRandomLayers 20
  DocumentWindowReference.TransformTurnsLandOnRightAngles 20
  DocumentWindowReference.WheelZoomsAboutThePointerOnlyInsideTheInnerRectangle 20
  OutOfMemory.ObjectPanelCommandsRefuseWhole 20
  MipReduceReference.PyramidsFollowEditsRebuildsAndResizes 19
  CMangaViewVectorCache.EveryStepDrawsWhatAFreshViewDraws 19
  SelectOpsReference.ErodeAndDilateAreTheSquareMinimumAndMaximum 18
  CMangaUndo.RandomEditsUndosAndRedosRestoreEveryStateExactly 18
  ColorRowsReference.BalanceRowsEqualThePixelRule 18
  OutOfMemory.RefusedFillsLeaveNoMergedPageBehind 18
  GridReference.RandomGridsMatchTheLineWalk 17
  PsdReference.LayeredReaderMatches 17
  DocumentWindowReference.NewWindowsCascadeFromTheDefaultPlaceByTheOpenCount 17
  LayerCommandsReference.StackCommandsOverRandomDocuments 17
  TilePackerReference.AVeryLargeRectangleWritesThePlainStream 16
  PrintToPdf.AWhiteDocumentGivesOneBlankPage 16
  ToolOptionsReference.SnapPanelFollowsItsRules 16
  PanelsReference.PageFollowsTheToolForEveryTool 16
  DrawStraightBrush.WithoutMemoryTheLineIsRefusedWhole 16
  GaussBlurReference.DensePagesMatchThePassesOnEveryLevel 15
  LayerStreamReference.RowStreamRecordsMatch<gesk::CImageTile<gesk::CImage32, 15
  FlatReadersReference.RandomPngsOfEveryTypeAndDepth 15
  GaussBandsReference.WideRowsMatchTheTwoPasses 15
  StretchSparseReference.SmallDepthsAgreeWithTheLonghandStretch 15
  DrawStraightBrush.RefusedLinesAndStepsOnALayerPastTheCanvasKeepUndoAndRedo 15
)

# The test files besides the *Reference_tests.cpp ones that hold a test
# above or one of 2 s or more (two at a time on two cores): the sanitizer
# build compiles them at -O1 like the libraries, where the other test files
# compile at -O0 (kv_tests in cmake/KelvorLibrary.cmake). A test file whose
# own loops run long belongs here: at -O0 they ran up to 25 times slower.
set(KV_OPTIMIZED_TESTS
  app/Application_tests.cpp
  app/FileMenu_tests.cpp
  app/MainEvent_tests.cpp
  app/MainMenu_tests.cpp
  app/NewDocument_tests.cpp
  app/OpenDispatch_tests.cpp
  app/OutOfMemory_tests.cpp
  app/PatternFill_tests.cpp
  app/ProgressWin_tests.cpp
  app/SaveFile_tests.cpp
  app/SingleInstance_tests.cpp
  app/childwin_tests.cpp
  app/main_tests.cpp
  base/FileEnum_tests.cpp
  base/Progress_tests.cpp
  brush/BrushSetXml_tests.cpp
  brush/ScriptHost_tests.cpp
  docfile/LayeredDocument_tests.cpp
  docfile/PackedDocument_tests.cpp
  document/LayerStretchSparse_tests.cpp
  document/MangaUndoRandom_tests.cpp
  document/MangaUndoThreads_tests.cpp
  document/MangaUndo_tests.cpp
  document/Packer_tests.cpp
  document/TilePacker_tests.cpp
  fileio/FlatWriters_tests.cpp
  fileio/ImageImport_tests.cpp
  fileio/PngRead_tests.cpp
  fileio/PsdRead_tests.cpp
  filters/ColorFilters_tests.cpp
  filters/ColorRows_tests.cpp
  filters/GaussBands_tests.cpp
  filters/GaussBlurThreads_tests.cpp
  image/AffineBlit_tests.cpp
  image/RowCompositors_tests.cpp
  image/TileBlitThreads_tests.cpp
  image/TileBlit_tests.cpp
  image/TileBlocks_tests.cpp
  input/EditCopyMemory_tests.cpp
  input/InputReplay_tests.cpp
  input/MangaEventFeedback_tests.cpp
  input/MangaEventStroke_tests.cpp
  ops/BrushOps_tests.cpp
  ops/ErodeMaskMagick_tests.cpp
  ops/FloodFillMagick_tests.cpp
  ops/FloodFill_tests.cpp
  ops/LayerMorph_tests.cpp
  ops/PrintBands_tests.cpp
  ui/dialogs/BrushDesignWin_tests.cpp
  ui/dialogs/DocumentDialogs_tests.cpp
  ui/dialogs/FilterBlurNoiseWins_tests.cpp
  ui/dialogs/FilterColorWins_tests.cpp
  ui/dialogs/PrintOutWin_tests.cpp
  ui/panels/LayerPanelPointer_tests.cpp
  ui/panels/LayerPanel_tests.cpp
  ui/panels/PatternPaste_tests.cpp
  ui/panels/ToolPanels_tests.cpp
  vector/ObjModel_tests.cpp
  vector/VectorExchange_tests.cpp
  vector/VectorFile_tests.cpp
  vector/VectorXml3D_tests.cpp
  view/MangaViewGuides_tests.cpp
  view/MangaViewInfo_tests.cpp
  view/MangaViewKept_tests.cpp
  view/MangaViewRender_tests.cpp
  view/MangaViewScrollReuse_tests.cpp
  view/MangaView_tests.cpp
  view/UprightStretch_tests.cpp
)

# The reference test files whose tests run short (all of a file's tests
# together under 1.5 s in a two-core run): at -O0 they took at most a second
# more CPU than at -O1 (half of them a tenth or less), and compiling each at
# -O1 cost from 0.1 to 10 s more than at -O0. They compile at -O0 like the other test
# files. A file whose tests grow long leaves this list.
set(KV_PLAIN_REFERENCE_TESTS
  app/QtTabletReference_tests.cpp
  base/ConfigFileReference_tests.cpp
  base/FileEnumReference_tests.cpp
  base/ScrollBarSetupReference_tests.cpp
  brush/BrushDesignReference_tests.cpp
  brush/BrushLibraryReference_tests.cpp
  brush/BrushReference_tests.cpp
  brush/BrushSetReference_tests.cpp
  brush/MangaBrushAreaReference_tests.cpp
  brush/ScriptReference_tests.cpp
  document/LayerConvertReference_tests.cpp
  document/LayerManagementReference_tests.cpp
  document/MaskPaintReference_tests.cpp
  document/Model3DReference_tests.cpp
  document/TilePackerFilterReference_tests.cpp
  fileio/MangaStylesReference_tests.cpp
  fileio/PaletteFileReference_tests.cpp
  fileio/PatternLoadReference_tests.cpp
  fileio/ScanImageReference_tests.cpp
  filters/MultiTrackBarReference_tests.cpp
  image/BezierPathReference_tests.cpp
  image/BlitClipReference_tests.cpp
  image/DibReference_tests.cpp
  image/ShapeReference_tests.cpp
  image/TileHelpersReference_tests.cpp
  input/InputReference_tests.cpp
  ops/FreeTransformReference_tests.cpp
  ops/GradationReference_tests.cpp
  ops/ObjectTurnReference_tests.cpp
  ui/UnitSizeEditReference_tests.cpp
  ui/panels/ToolbarReference_tests.cpp
  vector/ModelReaderReference_tests.cpp
  vector/Object3DEditorReference_tests.cpp
  vector/VectorXml3DReference_tests.cpp
  view/OverlayReference_tests.cpp
  view/RulerReference_tests.cpp
  view/Scene3DViewReference_tests.cpp
  view/panels/ColorPaletteReference_tests.cpp
  view/panels/PanelListReference_tests.cpp
)
