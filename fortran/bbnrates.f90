! SPDX-License-Identifier: BSD-3-Clause
! bbnrates: reaction rates and thermal history for big-bang nucleosynthesis,
! for Fortran hosts.  The interfaces bind the C entry points of libbbnrates
! through ISO_C_BINDING; the library does all the work.
!
! Build: compile this file with the host and link the library, e.g.
!   gfortran -c bbnrates.f90
!   gfortran host.f90 bbnrates.o $(pkg-config --libs bbnrates)
! or, with CMake, add bbnrates_FORTRAN_MODULE (set by find_package(bbnrates))
! to the host's sources and link bbnrates::bbnrates.
!
! Conventions:
! - Temperatures T9, Tnu9 in 1e9 K, the neutron lifetime tau_n in s, rates in
!   1/s.  A rate vector is an array of RATE_SLOTS doubles indexed by slot;
!   declared real(c_double) :: f(0:RATE_SLOTS - 1), f(s) is slot s.
! - File names and other texts passed to the library end with c_null_char:
!   c_string('table.txt') trims and terminates a Fortran string.
! - The fatal entry points (load_cosmo_data, interp_cosmo_data and its
!   accessors, rate_pn_enu) end the program on bad input, with the library's
!   exit code; the *_checked forms return that code instead and leave the
!   diagnostic line, nul-terminated, in the caller's character buffer.
! - Names: the Fortran names are the C names, except
!     bbnrates_max, bbnrates_min  for C max, min (which would hide the
!                                 intrinsics MAX and MIN)
!     bdf_time                    for the table's C time(): a Fortran
!                                 reference to the C name time would be
!                                 bound by the linker to the C library's
!                                 time() when libc is linked first, as the
!                                 CMake package and bbnrates.pc do; bdf_time
!                                 is the same function under its own name.
! - error is the library's ERROR pointer: set_error_prefix points it at a
!   copy of a Fortran string that this module keeps alive, and error_prefix()
!   reads the current text.
!
! Example:
!   use bbnrates
!   real(c_double) :: f(0:RATE_SLOTS - 1), r(0:RATE_SLOTS - 1)
!   character(len=256) :: message
!   call bdf_rates(0, 0, f, r, 1.0d0, 1.0d0, 880.0d0, 1.0d0)
!   if (load_cosmo_data_checked(c_string('standard_history.txt'), message, &
!                               len(message)) /= 0) stop 1
!   print *, f(1), bdf_time(0.08617333262d0)   ! n->p rate, t at T9 = 1
!   call bdf_free_cosmo()
module bbnrates
    use, intrinsic :: iso_c_binding
    implicit none

    private :: prefix_text

    ! The rate vector and the flag bits of bdf_rates.
    integer(c_int), parameter :: RATE_SLOTS = 101
    integer(c_int), parameter :: RATE_PN_BORN_VALUES = 7
    integer(c_int), parameter :: BDF_SCALE_NP = int(z'01', c_int)
    integer(c_int), parameter :: BDF_SCALE_NUCLEAR = int(z'04', c_int)
    integer(c_int), parameter :: BDF_SCALE_DECAY = int(z'20', c_int)
    ! The hottest T9 of the slot-1 fit's range (bbnrates/rates.h).
    real(c_double), parameter :: RATE_PN_MAX_T9 = 150.0d0

    ! The columns of the thermal-history table.
    integer(c_int), parameter :: COL_TIME = 0
    integer(c_int), parameter :: COL_TEMPERATURE = 1
    integer(c_int), parameter :: COL_DTDT = 2
    integer(c_int), parameter :: COL_NEUTRINO_TEMPERATURE = 3
    integer(c_int), parameter :: COL_RATE = 4
    integer(c_int), parameter :: COL_NB_ETA = 5

    ! The host functions (bbnrates/host.h): their statuses and the freeze-out
    ! run's constants.  A row of the run is rows(1:4, k): T9, time in s, X_n
    ! and X_n in equilibrium.
    integer(c_int), parameter :: HOST_NULL_POINTER = 91
    integer(c_int), parameter :: HOST_BAD_COUNT = 92
    integer(c_int), parameter :: HOST_BAD_ARGUMENT = 93
    integer(c_int), parameter :: HOST_MAX_THREADS = 1024  ! of freezeout_monte_carlo
    real(c_double), parameter :: HOST_MEV_PER_T9 = 0.08617333262d0
    integer(c_int), parameter :: FREEZEOUT_COLUMNS = 4
    integer(c_int), parameter :: FREEZEOUT_ROWS = 6
    real(c_double), parameter :: FREEZEOUT_BOTTLENECK_T9 = 0.87d0
    real(c_double), parameter :: FREEZEOUT_STEPS_PER_EFOLD = 200.0d0
    real(c_double), parameter :: FREEZEOUT_MAX_STEPS_PER_EFOLD = 1d6
    real(c_double), parameter :: FREEZEOUT_TAU_N = 878.4d0
    real(c_double), parameter :: FREEZEOUT_TAU_N_SIGMA = 0.5d0
    real(c_double), parameter :: FREEZEOUT_MAX_RELATIVE_TAU_N_SIGMA = 0.1d0

    ! Exported data.  The table's globals are the library's to write.
    type(c_ptr), bind(C, name="cosmo_data"), protected :: cosmo_data
    integer(c_int), bind(C, name="COSMO_ROWS"), protected :: COSMO_ROWS
    logical(c_bool), bind(C, name="cosmo_data_loaded"), protected :: cosmo_data_loaded
    logical(c_bool), bind(C, name="use_color"), protected :: use_color
    ! Pointers to nul-terminated texts, the prefixes of diagnostic lines.
    type(c_ptr), bind(C, name="ERROR") :: error
    type(c_ptr), bind(C, name="INFO") :: info

    ! A lookup cursor (bbnrates/cosmo.h): the host keeps one per thread and
    ! passes it to the *_cursor lookups, which try the bracket of its last
    ! lookup in the column first and give the results of the calls without
    ! it, to the bit.  A new one is ready as declared (all zero).  After a
    ! free or a new load it is stale: a lookup through it fails with 87 until
    ! it is reset, e.g. cursor = cosmo_cursor().
    type, bind(C) :: cosmo_cursor
        integer(c_long_long) :: generation = 0_c_long_long
        integer(c_int) :: bracket(0:5) = 0_c_int
    end type

    ! The text that error points at after set_error_prefix.
    character(kind=c_char), allocatable, target, save :: prefix_text(:)

    interface
        ! The interfaces of the public headers' functions, written from them;
        ! scripts/bindings.py holds the Fortran names, intents and notes.
        ! Generated by scripts/bindings.py (--write to regenerate); do not edit.
        ! ---- the thermal-history table --------------------------------------
        integer(c_int) function extract_line_number(filename) bind(C, name="extract_line_number")
            import :: c_int, c_char
            character(kind=c_char), intent(in) :: filename(*)
        end function

        subroutine load_cosmo_data(filename) bind(C, name="load_cosmo_data")
            import :: c_char
            character(kind=c_char), intent(in) :: filename(*)
        end subroutine

        integer(c_int) function load_cosmo_data_checked(filename, message, message_size) &
                bind(C, name="load_cosmo_data_checked")
            import :: c_int, c_char
            character(kind=c_char), intent(in) :: filename(*)
            character(kind=c_char), intent(out) :: message(*)
            integer(c_int), value :: message_size
        end function

        subroutine free_cosmo_data() bind(C, name="free_cosmo_data")
        end subroutine

        integer(c_int) function determine_sort_order(column, rows) &
                bind(C, name="determine_sort_order")
            import :: c_int, c_double
            real(c_double), intent(in) :: column(*)
            integer(c_int), value :: rows
        end function

        ! The 0-based bracket index of x in column(1:rows), or -1.
        integer(c_int) function find_index(column, rows, x) bind(C, name="find_index")
            import :: c_int, c_double
            real(c_double), intent(in) :: column(*)
            integer(c_int), value :: rows
            real(c_double), value :: x
        end function

        real(c_double) function interp_cosmo_data(xcol, ycol, x) bind(C, name="interp_cosmo_data")
            import :: c_int, c_double
            integer(c_int), value :: xcol, ycol
            real(c_double), value :: x
        end function

        integer(c_int) function interp_cosmo_data_checked(xcol, ycol, x, y, message, message_size) &
                bind(C, name="interp_cosmo_data_checked")
            import :: c_int, c_double, c_char
            integer(c_int), value :: xcol, ycol
            real(c_double), value :: x
            real(c_double), intent(inout) :: y
            character(kind=c_char), intent(out) :: message(*)
            integer(c_int), value :: message_size
        end function

        ! interp_cosmo_data and interp_cosmo_data_checked through a cursor.
        real(c_double) function interp_cosmo_data_cursor(cursor, xcol, ycol, x) &
                bind(C, name="interp_cosmo_data_cursor")
            import :: c_int, c_double, cosmo_cursor
            type(cosmo_cursor), intent(inout) :: cursor
            integer(c_int), value :: xcol, ycol
            real(c_double), value :: x
        end function

        integer(c_int) function interp_cosmo_data_cursor_checked(cursor, xcol, ycol, x, y, &
                message, message_size) bind(C, name="interp_cosmo_data_cursor_checked")
            import :: c_int, c_double, c_char, cosmo_cursor
            type(cosmo_cursor), intent(inout) :: cursor
            integer(c_int), value :: xcol, ycol
            real(c_double), value :: x
            real(c_double), intent(inout) :: y
            character(kind=c_char), intent(out) :: message(*)
            integer(c_int), value :: message_size
        end function

        ! bdf_time and the other bdf_* lookups through a cursor.
        real(c_double) function bdf_time_cursor(cursor, x) bind(C, name="bdf_time_cursor")
            import :: c_double, cosmo_cursor
            type(cosmo_cursor), intent(inout) :: cursor
            real(c_double), value :: x
        end function

        real(c_double) function bdf_temperature_cursor(cursor, x) &
                bind(C, name="bdf_temperature_cursor")
            import :: c_double, cosmo_cursor
            type(cosmo_cursor), intent(inout) :: cursor
            real(c_double), value :: x
        end function

        real(c_double) function bdf_neutrino_temperature_cursor(cursor, x) &
                bind(C, name="bdf_neutrino_temperature_cursor")
            import :: c_double, cosmo_cursor
            type(cosmo_cursor), intent(inout) :: cursor
            real(c_double), value :: x
        end function

        real(c_double) function bdf_nb_eta_cursor(cursor, x) bind(C, name="bdf_nb_eta_cursor")
            import :: c_double, cosmo_cursor
            type(cosmo_cursor), intent(inout) :: cursor
            real(c_double), value :: x
        end function

        real(c_double) function temperature(x) bind(C, name="temperature")
            import :: c_double
            real(c_double), value :: x
        end function

        real(c_double) function neutrino_temperature(x) bind(C, name="neutrino_temperature")
            import :: c_double
            real(c_double), value :: x
        end function

        real(c_double) function dTdt(x) bind(C, name="dTdt")
            import :: c_double
            real(c_double), value :: x
        end function

        real(c_double) function nb_eta_final_ratio(x) bind(C, name="nb_eta_final_ratio")
            import :: c_double
            real(c_double), value :: x
        end function

        ! ---- host functions (status 0, or a code with the message) ----------
        ! Seeds and draw indices are unsigned 64-bit integers in C; pass them
        ! as integer(c_int64_t) with the same bits (values from 2**63 on are
        ! negative here).
        integer(c_int) function draw_deviates(seed, index, q, message, message_size) &
                bind(C, name="draw_deviates")
            import :: c_int, c_int64_t, c_double, c_char
            integer(c_int64_t), value :: seed, index
            real(c_double), intent(out) :: q(*)
            character(kind=c_char), intent(out) :: message(*)
            integer(c_int), value :: message_size
        end function

        ! rows(FREEZEOUT_COLUMNS, FREEZEOUT_ROWS); n_rows of them are filled.
        integer(c_int) function freezeout_run(tau_n, factor_np, factor_pn, rows, n_rows, Y_p, &
                message, message_size) bind(C, name="freezeout_run")
            import :: c_int, c_double, c_char
            real(c_double), value :: tau_n, factor_np, factor_pn
            real(c_double), intent(inout) :: rows(*)
            integer(c_int), intent(out) :: n_rows
            real(c_double), intent(out) :: Y_p
            character(kind=c_char), intent(out) :: message(*)
            integer(c_int), value :: message_size
        end function

        ! rows(FREEZEOUT_COLUMNS, n_milestones + 2).
        integer(c_int) function freezeout_run_custom(tau_n, factor_np, factor_pn, milestones_T9, &
                n_milestones, steps_per_efold, rows, n_rows, Y_p, message, message_size) &
                bind(C, name="freezeout_run_custom")
            import :: c_int, c_double, c_char
            real(c_double), value :: tau_n, factor_np, factor_pn
            real(c_double), intent(in) :: milestones_T9(*)
            integer(c_int), value :: n_milestones
            real(c_double), value :: steps_per_efold
            real(c_double), intent(inout) :: rows(*)
            integer(c_int), intent(out) :: n_rows
            real(c_double), intent(out) :: Y_p
            character(kind=c_char), intent(out) :: message(*)
            integer(c_int), value :: message_size
        end function

        ! The run at the deviates q(0:RATE_SLOTS - 1) of a draw.
        integer(c_int) function freezeout_run_sampled(q, tau_n, tau_n_sigma, rows, n_rows, Y_p, &
                message, message_size) bind(C, name="freezeout_run_sampled")
            import :: c_int, c_double, c_char
            real(c_double), intent(in) :: q(*)
            real(c_double), value :: tau_n, tau_n_sigma
            real(c_double), intent(inout) :: rows(*)
            integer(c_int), intent(out) :: n_rows
            real(c_double), intent(out) :: Y_p
            character(kind=c_char), intent(out) :: message(*)
            integer(c_int), value :: message_size
        end function

        ! Y_p(i) of draw first + i - 1 of seed, i = 1..count, on `threads`
        ! threads, 0 to HOST_MAX_THREADS (0: one per processor, at most
        ! HOST_MAX_THREADS; more is HOST_BAD_ARGUMENT); the same bits for
        ! every count.
        integer(c_int) function freezeout_monte_carlo(seed, first, count, tau_n, tau_n_sigma, &
                threads, Y_p, message, message_size) bind(C, name="freezeout_monte_carlo")
            import :: c_int, c_int64_t, c_double, c_char
            integer(c_int64_t), value :: seed, first
            integer(c_int), value :: count
            real(c_double), value :: tau_n, tau_n_sigma
            integer(c_int), value :: threads
            real(c_double), intent(inout) :: Y_p(*)
            character(kind=c_char), intent(out) :: message(*)
            integer(c_int), value :: message_size
        end function

        integer(c_int) function sample_statistics(n, values, mean, standard_deviation, &
                standard_error, message, message_size) bind(C, name="sample_statistics")
            import :: c_int, c_double, c_char
            integer(c_int), value :: n
            real(c_double), intent(in) :: values(*)
            real(c_double), intent(out) :: mean, standard_deviation, standard_error
            character(kind=c_char), intent(out) :: message(*)
            integer(c_int), value :: message_size
        end function

        ! Array forms, n points in one call: slot 1 of rate_pn at T9(i), Tnu9(i)
        ! into f1(i), r1(i).
        integer(c_int) function rate_pn_many(variant, n, T9, Tnu9, tau_n, f1, r1, message, &
                message_size) bind(C, name="rate_pn_many")
            import :: c_int, c_double, c_char
            integer(c_int), value :: variant, n
            real(c_double), intent(in) :: T9(*), Tnu9(*)
            real(c_double), value :: tau_n
            real(c_double), intent(inout) :: f1(*), r1(*)
            character(kind=c_char), intent(out) :: message(*)
            integer(c_int), value :: message_size
        end function

        integer(c_int) function rate_pn_sampled_many(q1, n, T9, Tnu9, tau_n, f1, r1, message, &
                message_size) bind(C, name="rate_pn_sampled_many")
            import :: c_int, c_double, c_char
            real(c_double), value :: q1
            integer(c_int), value :: n
            real(c_double), intent(in) :: T9(*), Tnu9(*)
            real(c_double), value :: tau_n
            real(c_double), intent(inout) :: f1(*), r1(*)
            character(kind=c_char), intent(out) :: message(*)
            integer(c_int), value :: message_size
        end function

        ! Rate vectors f(0:RATE_SLOTS - 1, n), r(0:RATE_SLOTS - 1, n).
        integer(c_int) function bdf_rates_many(variant, scale_flags, n, T9, Tnu9, tau_n, scale, f, &
                r, message, message_size) bind(C, name="bdf_rates_many")
            import :: c_int, c_double, c_char
            integer(c_int), value :: variant, scale_flags, n
            real(c_double), intent(in) :: T9(*), Tnu9(*)
            real(c_double), value :: tau_n, scale
            real(c_double), intent(inout) :: f(*), r(*)
            character(kind=c_char), intent(out) :: message(*)
            integer(c_int), value :: message_size
        end function

        integer(c_int) function bdf_rates_sampled_many(q, scale_flags, n, T9, Tnu9, tau_n, scale, &
                f, r, message, message_size) bind(C, name="bdf_rates_sampled_many")
            import :: c_int, c_double, c_char
            real(c_double), intent(in) :: q(*)
            integer(c_int), value :: scale_flags, n
            real(c_double), intent(in) :: T9(*), Tnu9(*)
            real(c_double), value :: tau_n, scale
            real(c_double), intent(inout) :: f(*), r(*)
            character(kind=c_char), intent(out) :: message(*)
            integer(c_int), value :: message_size
        end function

        integer(c_int) function rate_pn_enu_many(ptype, n_points, n, T9, Tnu9, energy_offset, &
                result, message, message_size) bind(C, name="rate_pn_enu_many")
            import :: c_int, c_double, c_char
            integer(c_int), value :: ptype, n_points, n
            real(c_double), intent(in) :: T9(*), Tnu9(*)
            real(c_double), value :: energy_offset
            real(c_double), intent(inout) :: result(*)
            character(kind=c_char), intent(out) :: message(*)
            integer(c_int), value :: message_size
        end function

        integer(c_int) function interp_cosmo_data_many(xcol, ycol, n, x, y, message, message_size) &
                bind(C, name="interp_cosmo_data_many")
            import :: c_int, c_double, c_char
            integer(c_int), value :: xcol, ycol, n
            real(c_double), intent(in) :: x(*)
            real(c_double), intent(inout) :: y(*)
            character(kind=c_char), intent(out) :: message(*)
            integer(c_int), value :: message_size
        end function

        ! ---- rates ----------------------------------------------------------
        subroutine rate_pn_noerr(f, r, n_points, T9, Tnu9, tau_n, energy_offset) &
                bind(C, name="rate_pn_noerr")
            import :: c_int, c_double
            real(c_double), intent(inout) :: f(*), r(*)
            integer(c_int), value :: n_points
            real(c_double), value :: T9, Tnu9, tau_n, energy_offset
        end subroutine

        subroutine rate_pn(variant, f, r, T9, Tnu9, tau_n) bind(C, name="rate_pn")
            import :: c_int, c_double
            integer(c_int), value :: variant
            real(c_double), intent(inout) :: f(*), r(*)
            real(c_double), value :: T9, Tnu9, tau_n
        end subroutine

        real(c_double) function rate_pn_enu(ptype, n_points, T9, Tnu9, energy_offset) &
                bind(C, name="rate_pn_enu")
            import :: c_int, c_double
            integer(c_int), value :: ptype, n_points
            real(c_double), value :: T9, Tnu9, energy_offset
        end function

        subroutine rate_pn_born(T9, Tnu9, born) bind(C, name="rate_pn_born")
            import :: c_double
            real(c_double), value :: T9, Tnu9
            real(c_double), intent(out) :: born(*)
        end subroutine

        integer(c_int) function rate_pn_enu_checked(ptype, n_points, T9, Tnu9, energy_offset, &
                result, message, message_size) bind(C, name="rate_pn_enu_checked")
            import :: c_int, c_double, c_char
            integer(c_int), value :: ptype, n_points
            real(c_double), value :: T9, Tnu9, energy_offset
            real(c_double), intent(inout) :: result
            character(kind=c_char), intent(out) :: message(*)
            integer(c_int), value :: message_size
        end function

        subroutine rate_weak(variant, vec) bind(C, name="rate_weak")
            import :: c_int, c_double
            integer(c_int), value :: variant
            real(c_double), intent(inout) :: vec(*)
        end subroutine

        subroutine rate_all(variant, f, T9) bind(C, name="rate_all")
            import :: c_int, c_double
            integer(c_int), value :: variant
            real(c_double), intent(inout) :: f(*)
            real(c_double), value :: T9
        end subroutine

        ! n rate vectors, f(0:RATE_SLOTS - 1, n), one per temperature T9(i).
        subroutine rate_all_many(variant, n, T9, f) bind(C, name="rate_all_many")
            import :: c_int, c_double
            integer(c_int), value :: variant, n
            real(c_double), intent(in) :: T9(*)
            real(c_double), intent(inout) :: f(*)
        end subroutine

        ! Sampled rates: a deviate q per slot gives R*F_hi**q (q > 0) or
        ! R*F_lo**(-q) (q < 0), so q = 1, -1, 0 are the high, low and central
        ! rates; q is indexed by slot like the rate vector.
        subroutine rate_pn_sampled(q1, f, r, T9, Tnu9, tau_n) bind(C, name="rate_pn_sampled")
            import :: c_double
            real(c_double), value :: q1
            real(c_double), intent(inout) :: f(*), r(*)
            real(c_double), value :: T9, Tnu9, tau_n
        end subroutine

        subroutine rate_weak_sampled(q, vec) bind(C, name="rate_weak_sampled")
            import :: c_double
            real(c_double), intent(in) :: q(*)
            real(c_double), intent(inout) :: vec(*)
        end subroutine

        subroutine rate_all_sampled(q, f, T9) bind(C, name="rate_all_sampled")
            import :: c_double
            real(c_double), intent(in) :: q(*)
            real(c_double), intent(inout) :: f(*)
            real(c_double), value :: T9
        end subroutine

        ! ---- utilities ------------------------------------------------------
        ! rhs if rhs > lhs, else lhs (a NaN in either gives lhs).
        real(c_double) function bbnrates_max(lhs, rhs) bind(C, name="max")
            import :: c_double
            real(c_double), value :: lhs, rhs
        end function

        ! lhs if lhs < rhs, else rhs.
        real(c_double) function bbnrates_min(lhs, rhs) bind(C, name="min")
            import :: c_double
            real(c_double), value :: lhs, rhs
        end function

        real(c_double) function factorial(n) bind(C, name="factorial")
            import :: c_int, c_double
            integer(c_int), value :: n
        end function

        ! A new block from the C heap: read it with fortran_string, release it
        ! with c_free.
        type(c_ptr) function join_strings(s1, s2) bind(C, name="join_strings")
            import :: c_char, c_ptr
            character(kind=c_char), intent(in) :: s1(*), s2(*)
        end function

        ! ---- host entry points ----------------------------------------------
        subroutine bdf_rates(variant, scale_flags, f, r, T9, Tnu9, tau_n, scale) &
                bind(C, name="bdf_rates")
            import :: c_int, c_double
            integer(c_int), value :: variant, scale_flags
            real(c_double), intent(out) :: f(*), r(*)
            real(c_double), value :: T9, Tnu9, tau_n, scale
        end subroutine

        ! bdf_rates with the sampled rates of the deviates q(1), q(12:100) in
        ! place of a variant.
        subroutine bdf_rates_sampled(q, scale_flags, f, r, T9, Tnu9, tau_n, scale) &
                bind(C, name="bdf_rates_sampled")
            import :: c_int, c_double
            real(c_double), intent(in) :: q(*)
            integer(c_int), value :: scale_flags
            real(c_double), intent(out) :: f(*), r(*)
            real(c_double), value :: T9, Tnu9, tau_n, scale
        end subroutine

        subroutine bdf_load_cosmo(filename) bind(C, name="bdf_load_cosmo")
            import :: c_char
            character(kind=c_char), intent(in) :: filename(*)
        end subroutine

        subroutine bdf_free_cosmo() bind(C, name="bdf_free_cosmo")
        end subroutine

        ! The time at photon temperature x (the table's time()).
        real(c_double) function bdf_time(x) bind(C, name="bdf_time")
            import :: c_double
            real(c_double), value :: x
        end function

        real(c_double) function bdf_temperature(x) bind(C, name="bdf_temperature")
            import :: c_double
            real(c_double), value :: x
        end function

        real(c_double) function bdf_neutrino_temperature(x) &
                bind(C, name="bdf_neutrino_temperature")
            import :: c_double
            real(c_double), value :: x
        end function

        real(c_double) function bdf_nb_eta(x) bind(C, name="bdf_nb_eta")
            import :: c_double
            real(c_double), value :: x
        end function
        ! End of the block generated by scripts/bindings.py.

        ! ---- from the C library ---------------------------------------------
        subroutine c_free(block) bind(C, name="free")
            import :: c_ptr
            type(c_ptr), value :: block
        end subroutine

        integer(c_size_t) function c_strlen(text) bind(C, name="strlen")
            import :: c_ptr, c_size_t
            type(c_ptr), value :: text
        end function
    end interface

contains

    ! text without trailing blanks, terminated for C.
    function c_string(text) result(terminated)
        character(len=*), intent(in) :: text
        character(kind=c_char, len=:), allocatable :: terminated
        terminated = trim(text) // c_null_char
    end function

    ! A copy of the nul-terminated C text at `text`; "" for a null pointer.
    function fortran_string(text) result(copy)
        type(c_ptr), intent(in) :: text
        character(len=:), allocatable :: copy
        character(kind=c_char), pointer :: chars(:)
        integer :: i, n
        if (.not. c_associated(text)) then
            copy = ''
            return
        end if
        n = int(c_strlen(text))
        call c_f_pointer(text, chars, [n])
        allocate (character(len=n) :: copy)
        do i = 1, n
            copy(i:i) = chars(i)
        end do
    end function

    ! Points ERROR at a copy of text (blanks kept), which stays alive until
    ! the next call; every later diagnostic of the library begins with it.
    subroutine set_error_prefix(text)
        character(len=*), intent(in) :: text
        character(kind=c_char), allocatable, target :: copy(:)
        integer :: i
        allocate (copy(len(text) + 1))
        do i = 1, len(text)
            copy(i) = text(i:i)
        end do
        copy(len(text) + 1) = c_null_char
        ! The block moves to prefix_text without being copied, so the address
        ! taken here stays valid; the previous text is released only now that
        ! ERROR no longer points at it.
        error = c_loc(copy(1))
        call move_alloc(copy, prefix_text)
    end subroutine

    ! The current text of ERROR.
    function error_prefix() result(text)
        character(len=:), allocatable :: text
        text = fortran_string(error)
    end function

    ! Column `column` (COL_TIME ... COL_NB_ETA) of the loaded table, rows
    ! 1 to COSMO_ROWS; disassociated while no table is loaded or for a
    ! column outside 0 to 5.
    function cosmo_column(column) result(values)
        integer(c_int), intent(in) :: column
        real(c_double), pointer :: values(:)
        type(c_ptr), pointer :: columns(:)
        values => null()
        if (.not. cosmo_data_loaded .or. column < COL_TIME .or. column > COL_NB_ETA) return
        call c_f_pointer(cosmo_data, columns, [COL_NB_ETA + 1])
        call c_f_pointer(columns(column + 1), values, [COSMO_ROWS])
    end function

end module bbnrates
